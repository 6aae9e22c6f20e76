/*
 * Keeps a process-wide list of copy formats and turns selected items into clipboard text.
 * registerAll fills the list with the formatted-SVG, plain-SVG and Base64 providers.
 * menuItemsForItems offers the providers that accept every selected item's type, grouped and
 * sorted by title. copy reads each item's file, converts it through the provider's stringForData
 * and puts the joined text on the clipboard.
 */
#include "transfer/copy/PTItemCopyProvider.h"

#include "browser/controller/PTClipboardCopy.h"
#include "library/entities/PTItem.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/dom/PTSVGXmlWriter.h"
#include "transfer/copy/PTItemCopyBase64Provider.h"
#include "transfer/copy/PTItemCopySVGStringFormattedProvider.h"
#include "transfer/copy/PTItemCopySVGStringProvider.h"

#include <QFile>
#include <QMimeData>
#include <QSet>

#include <map>

namespace {

std::vector<std::unique_ptr<PTItemCopyProvider>>& registry()
{
    // Function-local static built on first use. It owns the providers for the rest of the process,
    // so the raw pointers handed out by menuItemsForItems stay valid even when the vector grows.
    static std::vector<std::unique_ptr<PTItemCopyProvider>> providers;
    return providers;
}

} // namespace

void PTItemCopyProvider::registerAll()
{
    // A second call adds nothing, so no format is listed twice. A provider registered through
    // registerProvider beforehand also makes this return early.
    if (!registry().empty())
        return;
    registerProvider(std::make_unique<PTItemCopySVGStringFormattedProvider>());
    registerProvider(std::make_unique<PTItemCopySVGStringProvider>());
    registerProvider(std::make_unique<PTItemCopyBase64Provider>());
}

void PTItemCopyProvider::registerProvider(std::unique_ptr<PTItemCopyProvider> provider)
{
    registry().push_back(std::move(provider));
}

const std::vector<std::unique_ptr<PTItemCopyProvider>>& PTItemCopyProvider::providers()
{
    return registry();
}

QVector<const PTItemCopyProvider*> PTItemCopyProvider::menuItemsForItems(const QVector<PTItem*>& items)
{
    QSet<qint64> types;
    for (const PTItem* item : items)
        types.insert(item->type());
    // std::map keeps the groups in ascending order of group number.
    std::map<int, QVector<const PTItemCopyProvider*>> groups;
    for (const auto& provider : registry()) {
        const QList<qint64> compatible = provider->compatibleTypes();
        // A provider is kept only if it accepts every selected type. With no items the set is
        // empty and all_of is true, so every provider is offered.
        if (std::all_of(types.begin(), types.end(), [&](qint64 type) { return compatible.contains(type); }))
            groups[provider->group()].append(provider.get());
    }
    QVector<const PTItemCopyProvider*> entries;
    for (auto& [group, members] : groups) {
        std::sort(members.begin(), members.end(), [](const PTItemCopyProvider* a, const PTItemCopyProvider* b) {
            return a->title().compare(b->title(), Qt::CaseInsensitive) < 0;
        });
        // A null entry separates one group from the next, never before the first. For example,
        // group 0 {B, a} and group 2 {C} give a, B, null, C.
        if (!entries.isEmpty())
            entries.append(nullptr);
        entries += members;
    }
    return entries;
}

QStringList PTItemCopyProvider::stringsForItems(const QVector<PTItem*>& items) const
{
    QStringList strings;
    for (const PTItem* item : items) {
        QFile file(item->fileURL().toLocalFile());
        // Unreadable files are skipped, and so are items whose conversion gives nothing, so the
        // list may be shorter than the selection.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (std::optional<QString> text = stringForData(file.readAll(), *item))
            strings << *text;
    }
    return strings;
}

void PTItemCopyProvider::copy(const QVector<PTItem*>& items) const
{
    const QStringList strings = stringsForItems(items);
    QMimeData* data = nullptr;
    // Nothing readable still clears the clipboard, rather than leave an older copy to be pasted.
    if (!strings.isEmpty()) {
        data = new QMimeData;
        // One string per item, joined by newlines in selection order.
        data->setText(strings.join(QLatin1Char('\n')));
    }
    PTClipboardCopy::put(data);
}

std::optional<QString> PTItemCopyProvider::svgString(const QByteArray& data, bool pretty)
{
    const std::unique_ptr<PTSVGXmlNode> document = PTSVGXmlReader::parse(data);
    // Data that does not parse as SVG gives no string rather than the raw bytes.
    if (!document)
        return std::nullopt;
    return PTSVGXmlWriter::toString(*document, pretty);
}
