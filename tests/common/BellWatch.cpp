/*
 * Records each window the shared bell rings for into rungFor, disconnecting on destruction.
 */
#include "BellWatch.h"

#include "platform/ui/Bell.h"

namespace pt::test {

BellWatch::BellWatch()
    : connection_(QObject::connect(&Bell::shared(), &Bell::rang, [this](QWidget* window) { rungFor << window; }))
{
}

BellWatch::~BellWatch()
{
    QObject::disconnect(connection_);
}

} // namespace pt::test
