/*
 * Loads a mapping file into a normalised JSON object. It is read through Qt for resources and as a
 * regular file otherwise, inflated when gzipped, parsed, and reduced to its "expressions" and
 * lower-cased "icons". Any failure on the way gives an empty object, which matches no font and
 * knows no code. mapperForURL tries a mapping named after the font, then a matching "base" mapping
 * beside it, then the first matching shipped mapping.
 */
#include "transfer/import/PTImportMapper.h"

#include "foundation/DataAdditions.h"
#include "foundation/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString ExpressionsKey = QStringLiteral("expressions");
const QString IconsKey = QStringLiteral("icons");
const QString BaseName = QStringLiteral("base");

// The bytes of a mapping file up to the size limit; empty when it does not read, is too large or is no regular
// file. Mapping files a user chose may be links; resources are read through Qt.
QByteArray readMappingFile(const QString& path)
{
    // A leading colon marks a Qt resource path.
    if (path.startsWith(u':')) {
        QFile file(path);
        // The size is checked before reading, and the read is capped as well.
        return file.open(QIODevice::ReadOnly) && file.size() <= PTImportMapper::MaxSize ? file.read(PTImportMapper::MaxSize)
                                                                                        : QByteArray();
    }
    return regularFile::read(path, PTImportMapper::MaxSize, regularFile::Links::Follow).valueOr({});
}

QJsonObject load(const QString& path)
{
    QByteArray data = readMappingFile(path);
    if (data.isEmpty())
        return {};
    if (dataAdditions::isGzippedData(data)) {
        // Inflation is capped at the same limit; a failed or oversized inflate gives no mapping.
        pt::Result<QByteArray> inflated = dataAdditions::gunzippedData(data, PTImportMapper::MaxSize);
        if (!inflated)
            return {};
        data = std::move(*inflated);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Only a top-level object is accepted.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return PTImportMapper::transformLoadedJSON(document.object());
}

QString withExtension(const QFileInfo& info, const QString& extension)
{
    // completeBaseName drops only the last suffix: "icons.v2.ttf" looks for "icons.v2.ptmap".
    return info.dir().filePath(info.completeBaseName() + u'.' + extension);
}

} // namespace

QStringList PTImportMapper::pathExtensions()
{
    return {QStringLiteral("ptmap"), QStringLiteral("picternmap")};
}

std::shared_ptr<const PTImportMapper> PTImportMapper::mapperForURL(const QString& fontPath)
{
    const QFileInfo font(fontPath);
    for (const QString& extension : pathExtensions()) {
        const QString path = withExtension(font, extension);
        // A mapping under the font's own name is used without checking its expressions.
        if (QFileInfo(path).isFile())
            return std::make_shared<PTImportMapper>(path);
    }
    for (const QString& extension : pathExtensions()) {
        const QFileInfo base(font.dir().filePath(BaseName + u'.' + extension));
        if (base.isFile()) {
            auto mapper = std::make_shared<PTImportMapper>(base.filePath());
            // A base mapping counts only when one of its expressions matches the font's file name.
            if (mapper->matchesURL(fontPath))
                return mapper;
        }
    }
    const QDir resources(ResourceFolder);
    // Each shipped mapping is loaded in turn, in listing order, and the first that matches wins.
    for (const QString& name : resources.entryList(QDir::Files)) {
        auto mapper = std::make_shared<PTImportMapper>(resources.filePath(name));
        if (mapper->matchesURL(fontPath))
            return mapper;
    }
    return nullptr;
}

PTImportMapper::PTImportMapper(const QString& mappingPath) : dict_(load(mappingPath)) {}

std::shared_ptr<const PTImportMapper> PTImportMapper::mapperWithJSONFileName(const QString& name)
{
    // Only a plain name: nothing outside the shipped folder is read.
    const QString file = QFileInfo(name).fileName();
    return std::make_shared<PTImportMapper>(ResourceFolder + u'/' + file + QStringLiteral(".picternmap"));
}

QJsonObject PTImportMapper::transformLoadedJSON(const QJsonObject& loaded)
{
    QJsonObject result;
    if (loaded.contains(ExpressionsKey))
        result.insert(ExpressionsKey, loaded.value(ExpressionsKey));
    if (loaded.value(IconsKey).isObject()) {
        QJsonObject icons;
        const QJsonObject given = loaded.value(IconsKey).toObject();
        for (auto it = given.constBegin(); it != given.constEnd(); ++it)
            icons.insert(it.key().toLower(), it.value());
        result.insert(IconsKey, icons);
    }
    return result;
}

QVector<QRegularExpression> PTImportMapper::expressions() const
{
    QVector<QRegularExpression> result;
    for (const QJsonValue& pattern : dict_.value(ExpressionsKey).toArray()) {
        const QRegularExpression expression(pattern.toString(), QRegularExpression::CaseInsensitiveOption);
        // A value that is not a string gives an empty pattern, which is valid and matches every
        // name; the isString check keeps it out.
        if (pattern.isString() && expression.isValid())
            result.append(expression);
    }
    return result;
}

bool PTImportMapper::matchesURL(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    const QVector<QRegularExpression> patterns = expressions();
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& expression) { return expression.match(name).hasMatch(); });
}

QJsonObject PTImportMapper::metaForUnicode(const QString& code) const
{
    // Lower-cased to meet the keys stored by transformLoadedJSON.
    return dict_.value(IconsKey).toObject().value(code.toLower()).toObject();
}
