#include "platform/runtime/WebAccess.h"

#include "platform/runtime/SharedLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace pt {

namespace {

// Installed in a private folder beside the relaunch tool; in a build, beside pictern, and where CMake made it for
// the tests and tools that run from other folders.
QString modulePath()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral(PICTERN_NETWORK_MODULE_NAME)),
                                     here.filePath(QStringLiteral("../libexec/pictern/" PICTERN_NETWORK_MODULE_NAME))}) {
        if (QFile::exists(candidate))
            return candidate;
    }
    return QStringLiteral(PICTERN_NETWORK_MODULE_BUILT);
}

} // namespace

WebAccess* WebAccess::shared()
{
    static WebAccess* const loaded = []() -> WebAccess* {
        const QByteArray path = QFile::encodeName(modulePath());
        const SharedLibrary module(path.constData(), "Nothing can be downloaded");
        WebAccess* (*make)() = nullptr;
        return module.isOpen() && module.resolve("pictern_web_access", make) ? make() : nullptr;
    }();
    return loaded;
}

} // namespace pt
