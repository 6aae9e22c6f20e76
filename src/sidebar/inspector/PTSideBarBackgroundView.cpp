/*
 * Names the inspector's background panel for accessibility; everything else is inherited from the
 * panel view.
 */
#include "sidebar/inspector/PTSideBarBackgroundView.h"

PTSideBarBackgroundView::PTSideBarBackgroundView(QWidget* parent) : PTPanelBackgroundView(parent)
{
    setAccessibleName(QStringLiteral("Inspector background"));
}
