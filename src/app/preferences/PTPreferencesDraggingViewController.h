#pragma once

#include "app/preferences/PTPreferencesPane.h"

// How icons dragged or copied out of the grid are made: colour, renderer, size, and hiding the window.
class PTPreferencesDraggingViewController : public PTPreferencesPane {
    Q_OBJECT
public:
    static inline const QString Identifier = QStringLiteral("dragging");
    explicit PTPreferencesDraggingViewController(QWidget* parent = nullptr);

    PTSwitchControl* useColorControl() const { return useColorControl_; }
    PTSwitchControl* useInternalRendererControl() const { return useInternalRendererControl_; }
    PTSwitchControl* useSizeControl() const { return useSizeControl_; }
    PTSwitchControl* hideWindowDraggingControl() const { return hideWindowDraggingControl_; }

private:
    PTSwitchControl* useColorControl_;
    PTSwitchControl* useInternalRendererControl_;
    PTSwitchControl* useSizeControl_;
    PTSwitchControl* hideWindowDraggingControl_;
};
