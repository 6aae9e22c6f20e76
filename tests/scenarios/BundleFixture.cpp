#include "BundleFixture.h"

#include "TestSupport.h"
#include "foundation/DataAdditions.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace pt::test {

QString writeIconBundle(const QString& folder, const QString& name, const QString& setName, int count)
{
    const QString bundle = QDir(folder).filePath(name + QStringLiteral(".pictern"));
    if (!QDir().mkpath(QDir(bundle).filePath(QStringLiteral("icons"))))
        return {};
    QJsonObject items;
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("icon-%1.svg").arg(i);
        if (!QFile::copy(fixturePath(QStringLiteral("shapes/circle.svg")), QDir(bundle).filePath(QStringLiteral("icons/") + file)))
            return {};
        items.insert(QString::number(i), QJsonObject{{QStringLiteral("identifier"), QString::number(i)},
                                                     {QStringLiteral("name"), QStringLiteral("Icon %1").arg(i)},
                                                     {QStringLiteral("file"), file},
                                                     {QStringLiteral("parent"), QStringLiteral("S")}});
    }
    const QJsonObject sets{{QStringLiteral("S"), QJsonObject{{QStringLiteral("identifier"), QStringLiteral("S")},
                                                            {QStringLiteral("name"), setName}}}};
    QFile meta(QDir(bundle).filePath(QStringLiteral("META")));
    if (!meta.open(QIODevice::WriteOnly))
        return {};
    const QJsonObject records{{QStringLiteral("sets"), sets}, {QStringLiteral("items"), items}};
    const QByteArray gzipped = dataAdditions::gzippedData(QJsonDocument(records).toJson()).valueOr({});
    return meta.write(gzipped) == gzipped.size() && !gzipped.isEmpty() ? bundle : QString();
}

} // namespace pt::test
