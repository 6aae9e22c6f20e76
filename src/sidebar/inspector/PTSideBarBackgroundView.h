#pragma once

#include "ui/views/PTPanelBackgroundView.h"

// The inspector column's background: a panel's, in the sidebar colour of the theme.
class PTSideBarBackgroundView : public PTPanelBackgroundView {
    Q_OBJECT
public:
    explicit PTSideBarBackgroundView(QWidget* parent = nullptr);
};
