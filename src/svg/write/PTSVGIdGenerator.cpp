/*
 * Hands out IDs a to Z, then a1 to Z1, a2 and on, from a running counter.
 */
#include "svg/write/PTSVGIdGenerator.h"

namespace {

constexpr char16_t letters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr qint64 letterCount = 52;

} // namespace

QString PTSVGIdGenerator::generateID()
{
    const qint64 index = counter_ % letterCount;
    // Counter 52 wraps to index 0 and starts cycle 1.
    if (counter_ > 0 && index == 0)
        ++cycle_;
    ++counter_;
    QString id{QChar(letters[index])};
    if (cycle_ > 0)
        id += QString::number(cycle_);
    return id;
}
