#pragma once

class PTSheetTabView;

// What a sheet's tab strip asks and tells about a selection, in this order: the index to select instead, then
// the change done. Both hooks are optional.
class PTSheetTabViewDelegate {
public:
    virtual ~PTSheetTabViewDelegate() = default;

    // The index to select in place of the one about to be; the given one keeps it.
    virtual int willSelectIndex(PTSheetTabView* /*tabView*/, int index) { return index; }
    // Only when the stored index changed.
    virtual void didSelectIndex(PTSheetTabView* /*tabView*/, int /*index*/) {}
};
