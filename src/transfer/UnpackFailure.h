#pragma once

#include "platform/runtime/Error.h"

// A failed unzip of a download, said in a sentence a user can act on. The zip library's own texts ("crc check
// failed for file") are for the log; domain, code and file path stay as the unzip gave them.
pt::Error unpackFailure(const pt::Error& unzipError);
