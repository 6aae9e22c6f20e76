#include "library/upkeep/PTQuitRequest.h"

namespace {
bool quitPending = false;
} // namespace

bool PTQuitRequest::pending()
{
    return quitPending;
}

void PTQuitRequest::setPending(bool pending)
{
    quitPending = pending;
}
