/*
 * Holds a factory and makes the real icon on the first call that needs it. Drawing, taking a
 * pixmap, measuring, listing sizes and even isNull all go through icon(), so any of these triggers
 * the work.
 */
#include "ui/theme/PTDeferredIconEngine.h"

PTDeferredIconEngine::PTDeferredIconEngine(std::function<QIcon()> make)
    : make_(std::move(make))
{
}

const QIcon& PTDeferredIconEngine::icon()
{
    // The flag, not icon_.isNull(), marks the work done, so a factory that returns a null icon is
    // not run again.
    if (!made_) {
        icon_ = make_();
        made_ = true;
    }
    return icon_;
}

void PTDeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap PTDeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QPixmap PTDeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The scale is passed straight to QIcon::pixmap, which works out the device-pixel-ratio image.
    return icon().pixmap(size, scale, mode, state);
}

QSize PTDeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QList<QSize> PTDeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

bool PTDeferredIconEngine::isNull()
{
    return icon().isNull();
}

QString PTDeferredIconEngine::key() const
{
    return QStringLiteral("PTDeferredIconEngine");
}

QIconEngine* PTDeferredIconEngine::clone() const
{
    // The copy shares the factory and any icon already made. A copy taken before the first use
    // runs the factory again on its own.
    auto* copy = new PTDeferredIconEngine(make_);
    copy->icon_ = icon_;
    copy->made_ = made_;
    return copy;
}
