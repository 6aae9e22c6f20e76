#pragma once

#include "platform/runtime/Error.h"

#include <QString>

#include <functional>

class PTCollection;
class PTGroup;

// The new group, set or both that an import goes into. They are written to the store from a worker and come into
// the main context only once the store keeps them: a set the store could not keep (a full disk) never shows, not
// even for the moment the window would hold it before its save failed. Main thread.
class PTNewImportTarget {
public:
    // Of the main context; the set lies in the group when both were made. Both null when the library closed
    // meanwhile.
    struct Made {
        PTGroup* group = nullptr;
        PTCollection* set = nullptr;
    };
    using Completion = std::function<void(const pt::Result<Made>& made)>;

    // Makes them under the name, last at the top level; the completion runs on the main queue with them, or with
    // the store's error when it kept nothing.
    static void make(const QString& name, bool group, bool set, Completion completion);
};
