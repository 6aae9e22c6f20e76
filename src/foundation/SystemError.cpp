/*
 * Builds errno-based errors and messages. The system's text comes from strerror and is decoded
 * from the local 8-bit encoding.
 */
#include "foundation/SystemError.h"

#include <cerrno>
#include <cstring>

pt::Error systemError(const QString& domain, int errorNumber, const QString& path)
{
    return pt::Error(domain, errorNumber,
                     {{pt::Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(errorNumber))},
                      {pt::Error::FilePathKey, path}});
}

QString diskFullSentence(const QString& operation, const QString& reason)
{
    // An empty reason falls back to the system's text for ENOSPC.
    const QString said = reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(ENOSPC)) : reason;
    return QStringLiteral("The disk is full (“%1”), so the %2 stopped.").arg(said, operation);
}
