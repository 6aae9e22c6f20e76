/*
 * Adapts the sheet section controller to the inspector. The section's view is a segment stack view
 * created before the base constructor runs, and it receives a back pointer to this controller. The
 * toggle button starts hidden and appears only while the pointer is over a collapsible section.
 * The background colour is passed straight through to the stack view.
 */
#include "sidebar/inspector/PTSideBarSegmentController.h"

#include "sidebar/inspector/PTSideBarSegmentStackView.h"

#include <QToolButton>

namespace {

// Made before the base so that the base can take it as its view.
PTSideBarSegmentStackView* makeMainStackView()
{
    // A minimum height of 0 lets a folded section close up completely.
    auto* view = new PTSideBarSegmentStackView;
    view->setMinHeight(0);
    return view;
}

} // namespace

PTSideBarSegmentController::PTSideBarSegmentController(const QString& identifier, bool autoExpand, QObject* parent)
    : PTSheetSegmentController(identifier, SideBarKeyFormat, makeMainStackView(), autoExpand, parent)
    , mainStackView_(static_cast<PTSideBarSegmentStackView*>(view()))
{
    mainStackView_->setController(this);
    toggleButton()->setVisible(false);
}

QColor PTSideBarSegmentController::backgroundColor() const
{
    return mainStackView_->backgroundColor();
}

void PTSideBarSegmentController::setBackgroundColor(const QColor& color)
{
    mainStackView_->setBackgroundColor(color);
}

void PTSideBarSegmentController::mouseEntered()
{
    // A section that cannot collapse never shows its toggle, even on hover.
    if (collapsible())
        toggleButton()->setVisible(true);
}

void PTSideBarSegmentController::mouseExited()
{
    if (collapsible())
        toggleButton()->setVisible(false);
}
