#pragma once

#include <QProxyStyle>

// The application's style: the style it would have, with its standard icons made only when first drawn, so that
// building the main window reads no picture file (and loads no image plug-in) for icons it may never show.
class PTDeferredIconStyle : public QProxyStyle {
public:
    // Wraps the application's current style; install with QApplication::setStyle.
    PTDeferredIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};
