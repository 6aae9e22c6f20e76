#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>

// An icon made the first time it is drawn or measured: making some icons reads picture files, which loads Qt's
// image plug-ins, and many icons (a menu bar's overflow button) are never shown at all.
class PTDeferredIconEngine : public QIconEngine {
public:
    explicit PTDeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& icon();

    std::function<QIcon()> make_;
    QIcon icon_;
    bool made_ = false;
};
