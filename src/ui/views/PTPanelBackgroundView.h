#pragma once

#include "ui/theme/PTAppearanceObserver.h"

#include <QWidget>

// The plain background of auxiliary panels: the sidebar colour of the theme now, repainted on each change.
class PTPanelBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit PTPanelBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PTAppearanceObserver appearanceObserver_ = PTAppearanceObserver::repainting(this);
};
