/*
 * Hands out, as QStrings, the values the build defines as macros; each call wraps its macro in
 * QStringLiteral, so the text is fixed when compiled and the same on every call.
 */
#include "app/PTBuildInfo.h"

namespace PTBuildInfo {

QString version()
{
    return QStringLiteral(PICTERN_VERSION);
}

QString buildNumber()
{
    return QStringLiteral(PICTERN_BUILD_NUMBER);
}

QString distribution()
{
    return QStringLiteral(PICTERN_DISTRIBUTION);
}

QString helpURL()
{
    return QStringLiteral(PICTERN_HELP_URL);
}

QString supportEmail()
{
    return QStringLiteral(PICTERN_SUPPORT_EMAIL);
}

QString facebookURL()
{
    return QStringLiteral(PICTERN_FACEBOOK_URL);
}

QString twitterURL()
{
    return QStringLiteral(PICTERN_TWITTER_URL);
}

QString libraryHelpURL()
{
    return QStringLiteral(PICTERN_LIBRARY_HELP_URL);
}

} // namespace PTBuildInfo
