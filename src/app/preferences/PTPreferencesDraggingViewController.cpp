/*
 * A preferences pane of four switch rows, each with a title and a line of help and tied to a
 * PTPreferenceKeys entry. The switches cover how dragged and copied icons are drawn and whether
 * the window hides during a drag.
 */
#include "app/preferences/PTPreferencesDraggingViewController.h"

#include "ui/PTPreferenceKeys.h"

PTPreferencesDraggingViewController::PTPreferencesDraggingViewController(QWidget* parent)
    : PTPreferencesPane(Identifier, parent)
{
    useColorControl_ = addSwitchRow(tr("Use Icon Colour"), tr("Dragged and copied icons take the toolbar's icon colour."),
                 PTPreferenceKeys::DraggingUseColor);
    useInternalRendererControl_ = addSwitchRow(tr("Use Internal Renderer"), tr("Draw dragged SVG icons with Pictern's own renderer."),
                 PTPreferenceKeys::DraggingUseInternalRenderer);
    useSizeControl_ = addSwitchRow(tr("Use Thumbnail Size"), tr("Dragged and copied icons take the grid's thumbnail size."),
                 PTPreferenceKeys::DraggingUseSize);
    hideWindowDraggingControl_ = addSwitchRow(tr("Hide Window While Dragging"), tr("Get the window out of the way once a drag is under way."),
                 PTPreferenceKeys::HideWindowOnDrag);
    // Called once, after the last row is added.
    finishRows();
}
