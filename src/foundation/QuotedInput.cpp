#include "foundation/QuotedInput.h"

namespace quotedInput {

QString shortened(const QString& input, int maximumLength)
{
    if (input.size() <= maximumLength)
        return input;
    const QChar ellipsis(0x2026);
    qsizetype head = (maximumLength - 1) / 2;
    qsizetype tailStart = input.size() - (maximumLength - 1 - head);
    // Neither half may end or start inside a surrogate pair.
    if (head > 0 && input.at(head - 1).isHighSurrogate())
        --head;
    if (tailStart < input.size() && input.at(tailStart).isLowSurrogate())
        ++tailStart;
    return input.left(head) + ellipsis + input.mid(tailStart);
}

} // namespace quotedInput
