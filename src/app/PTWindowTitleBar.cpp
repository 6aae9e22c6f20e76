/*
 * Paints the window's top toolbar band and hosts its items in a horizontal layout. paintEvent
 * fills the band with colours that depend on the theme and on whether the window is active, and in
 * the light appearance lays the sheen image and a cached rim image over that fill, turned over
 * when reversed, before drawTitle writes the title centred and upright. viewRequiresScreenUpdate
 * reloads the sheen, and rim() rebuilds the rim only when the band's pixel size or scale changes.
 * Each added child widget gets this object as its event filter, so its moves, resizes and
 * visibility changes repaint the title area, because drawTitle skips the title whenever an item
 * overlaps it.
 */
#include "app/PTWindowTitleBar.h"

#include "app/ChromeArt.h"
#include "app/PTWindow.h"
#include "foundation/ColorPrivate.h"
#include "foundation/MCAdditions.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

PTWindowTitleBar::PTWindowTitleBar(QWidget* parent)
    : PTView(parent)
    , layout_(new QHBoxLayout(this))
    , titleFont_(PTStyles::systemFont(14))
{
    setAccessibleName(QStringLiteral("Toolbar"));
    setFixedHeight(Height);
    // The bottom margin of 1 keeps the items' area clear of the bottom row, where the unreversed
    // edge line is drawn.
    layout_->setContentsMargins(12, 0, 12, 1);
    layout_->setSpacing(8);
}

bool PTWindowTitleBar::drawsActive() const
{
    return PTWindow::drawsActive(window());
}

QColor PTWindowTitleBar::titleColor()
{
    return PTThemeIsAppearance(PTAppearanceDark) ? PTStyles::defaultDarkModeWhite()
                                                 : colorPrivate::colorFromHEX(0x656F77, 1);
}

QRectF PTWindowTitleBar::titleRect() const
{
    const QFontMetricsF metrics(titleFont_);
    const QSizeF size(metrics.horizontalAdvance(window()->windowTitle()), metrics.height());
    // Centred on the band and rounded up to whole pixels: a 200-wide title in a 600-wide band
    // starts at ceil(300 - 100) = 200, and a 17-high line in the 52-high band starts at ceil(26 -
    // 8.5) = 18.
    return QRectF(std::ceil(width() / 2.0 - size.width() / 2), std::ceil(height() / 2.0 - size.height() / 2),
                  size.width(), size.height());
}

void PTWindowTitleBar::setReversed(bool reversed)
{
    flipped_ = reversed;
    // update() only schedules a repaint; paintEvent reads the flag for the edge line's row and the
    // sheen's orientation.
    update();
}

void PTWindowTitleBar::viewRequiresScreenUpdate()
{
    // paintEvent only draws the stored image and never loads it, so the sheen matches the screen
    // it was last reloaded for.
    backgroundImage_ = chromeArt::imageNamed(BackgroundImageName, this);
    update();
}

void PTWindowTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = drawsActive();
    const QRect bounds = rect();
    // One pixel row, the bottom one normally and the top one when reversed; only the dark branch
    // uses it, and that branch draws without the flip transform.
    const QRect edge(0, flipped_ ? 0 : height() - 1, width(), 1);
    if (PTThemeIsAppearance(PTAppearanceDark)) {
        painter.fillRect(bounds, colorPrivate::colorFromHEX(0x2D2D2D, 1));
        // A translucent fill over an opaque base, so the inactive alpha fades the band towards the
        // base colour rather than letting whatever is behind show through.
        painter.fillRect(bounds, colorPrivate::colorFromHEX(0x3A3A3A, active ? 1.0 : 0.6));
        painter.fillRect(edge, colorPrivate::colorFromHEX(0x111111, active ? 0.9 : 0.45));
        drawTitle(painter, true);
        return;
    }
    // In the light appearance this one alpha dims both the fill and the sheen, so an inactive
    // window fades them together.
    const qreal alpha = active ? 1.0 : 0.6;
    painter.fillRect(bounds, Qt::white);
    painter.fillRect(bounds, colorPrivate::colorFromHEX(0xE9E9E9, float(alpha)));
    painter.save();
    painter.setOpacity(alpha);
    // Mirrors about the band's middle, mapping y to height() - y, so the sheen, the line drawn at
    // the bottom row and the rim all land upside down; drawTitle runs after restore() and so stays
    // upright.
    if (flipped_) {
        painter.translate(0, height());
        painter.scale(1, -1);
    }
    painter.drawImage(QRectF(bounds), backgroundImage_);
    // Back to full opacity so the line and the rim keep their own alphas instead of having the
    // sheen's alpha multiplied into them.
    painter.setOpacity(1);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colorPrivate::colorFromHEX(0xA3A1A3, active ? 0.7 : 0.35));
    // Built at the device's pixel ratio so the rim stays sharp on high-density screens.
    painter.drawImage(QPointF(0, 0), rim(painter.device()->devicePixelRatioF()));
    painter.restore();
    drawTitle(painter, false);
}

const QImage& PTWindowTitleBar::rim(qreal scale)
{
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    if (rim_.size() == pixels && qFuzzyCompare(rim_.devicePixelRatio(), scale))
        return rim_;
    rim_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    rim_.setDevicePixelRatio(scale);
    // The new image's pixels are not initialised, so it is cleared first and only the shadow ends
    // up covering the band.
    rim_.fill(Qt::transparent);
    QPainter painter(&rim_);
    // As if lit from above: the inner shadow of the whole band, white, one point down.
    MCAdditions::fillWithInnerShadow(painter, MCAdditions::bezierPathWithRoundRect(QRectF(rect()), 5),
                                     pt::Shadow{colorPrivate::colorFromHEX(0xFFFFFF, 0.3f), QPointF(0, -1), 0});
    return rim_;
}

void PTWindowTitleBar::drawTitle(QPainter& painter, bool dark)
{
    const QString title = window()->windowTitle();
    if (title.isEmpty())
        return;
    const QRectF where = titleRect();
    // Under the toolbar's items the title would show only as the letters an item leaves uncovered; where an item
    // stands on it, the band stays plain (the desktop's own frame names the window).
    for (const QWidget* item : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (item->isVisible() && !item->isWindow() && where.intersects(QRectF(item->geometry())))
            return;
    // drawText takes a baseline point, so the top of titleRect is moved down by the font's ascent.
    const QPointF baseline(where.left(), where.top() + QFontMetricsF(titleFont_).ascent());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont_);
    if (!dark) {
        // Engraved: a half-white copy one point below.
        painter.setPen(colorPrivate::colorFromHEX(0xFFFFFF, 0.5f));
        painter.drawText(baseline + QPointF(0, 1), title);
    }
    painter.setPen(titleColor());
    painter.drawText(baseline, title);
}

bool PTWindowTitleBar::event(QEvent* event)
{
    // Activation changes what drawsActive answers, so the whole band repaints; each added child
    // widget gets this filter so that its geometry and visibility changes reach eventFilter.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    else if (event->type() == QEvent::ChildAdded)
        if (auto* item = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            item->installEventFilter(this);
    return PTView::event(event);
}

bool PTWindowTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // An item moving on or off the title decides whether it is written at all, so the whole of it is drawn again.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        update(titleRect().toAlignedRect());
        break;
    default:
        break;
    }
    return PTView::eventFilter(watched, event);
}
