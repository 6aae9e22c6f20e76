#pragma once

#include "platform/runtime/Error.h"

// An operating-system failure as a pt::Error: the code is the errno value, the text the system's, and the
// path the file it concerns.
pt::Error systemError(const QString& domain, int errorNumber, const QString& path);

// "The disk is full (“<reason>”), so the <operation> stopped.": how every operation that writes tells a write that
// found no room left. The reason is the system's words (strerror(ENOSPC) when none came with the failure).
QString diskFullSentence(const QString& operation, const QString& reason = {});
