/*
 * Gates whole-library work on the library settling: afterSettling waits for the journal's tidying
 * to end, then for any work holding the quit, then for a save of the main context, while isSettled
 * checks only the first two.
 */
#include "library/upkeep/PTLibrarySettling.h"

#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTJournalFile.h"
#include "library/upkeep/PTQuitHold.h"

bool PTLibrarySettling::isSettled()
{
    return !PTJournalFile::isTidying() && !PTQuitHold::isHeld();
}

void PTLibrarySettling::afterSettling(std::function<void()> then)
{
    PTJournalFile::afterTidying([then = std::move(then)]() mutable {
        PTQuitHold::afterWork([then = std::move(then)]() mutable {
            if (!PTHasManagedObjectContext()) {
                then();
                return;
            }
            PTSaveManagedObjectContextWithCompletion([then = std::move(then)](const pt::Error&) mutable {
                // Work that began during the save restarts the whole wait.
                if (isSettled())
                    then();
                else
                    afterSettling(std::move(then));
            });
        });
    });
}
