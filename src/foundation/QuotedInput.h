#pragma once

#include <QString>

// Text that came from outside (a path, an address, a header name, an archive entry) as a message quotes it: whole
// when short, otherwise its start and its end around an ellipsis, so that a refusal of a huge input stays a
// sentence a person can read and a reply a bus can carry.
namespace quotedInput {

// At most this many characters come out, the ellipsis included.
constexpr int MaximumLength = 120;

// The input, shortened in the middle to at most the maximum length; a surrogate pair is never split.
QString shortened(const QString& input, int maximumLength = MaximumLength);

} // namespace quotedInput
