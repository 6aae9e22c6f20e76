/*
 * Builds exchange bundles on disk for scenarios and packs them as zip bytes. writeIconBundle lays
 * out the folder, copies one fixture SVG per icon and writes a gzipped JSON META naming one set
 * "S" and its items. zippedBundle then walks that folder and passes every file to zipOf under the
 * bundle's own folder name. Each returns empty on its first failure.
 */
#include "BundleFixture.h"

#include "DownloadTestSupport.h"
#include "TestSupport.h"
#include "foundation/DataAdditions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
        // QFile::copy does not overwrite, so a folder already holding an earlier bundle of this
        // name makes this fail.
        if (!QFile::copy(fixturePath(QStringLiteral("shapes/circle.svg")), QDir(bundle).filePath(QStringLiteral("icons/") + file)))
            return {};
        // For count 2: keys "0" and "1", files icon-0.svg and icon-1.svg, both parented to the
        // single set "S".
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
    // A failed gzip yields empty data, which counts as failure even though writing zero bytes
    // matches its size.
    return meta.write(gzipped) == gzipped.size() && !gzipped.isEmpty() ? bundle : QString();
}

QByteArray zippedBundle(const QString& bundle)
{
    // For /tmp/X.pictern, entries are named "X.pictern/META", "X.pictern/icons/icon-0.svg" and so
    // on.
    const QString top = QFileInfo(bundle).fileName() + u'/';
    QList<std::pair<QString, QByteArray>> entries;
    for (QDirIterator it(bundle, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        entries.append({top + QDir(bundle).relativeFilePath(file.fileName()), file.readAll()});
    }
    return zipOf(entries);
}

} // namespace pt::test
