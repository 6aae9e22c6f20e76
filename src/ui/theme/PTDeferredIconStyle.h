#pragma once

#include <QProxyStyle>

// The application's style: Fusion in the theme's palette, with its standard icons made only when first drawn, so
// that building the main window reads no picture file (and loads no image plug-in) for icons it may never show.
class PTDeferredIconStyle : public QProxyStyle {
public:
    // Install with QApplication::setStyle.
    PTDeferredIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};
