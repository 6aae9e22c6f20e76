#pragma once

#include "platform/store/ObjectID.h"

#include <QMimeData>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class PTItem;
class PTPasteboardItemProvider;

// The icons of one copy or drag: text/uri-list with one file per provider and the item type with the object URIs
// (each item once), plus, for the clipboard, x-special/gnome-copied-files so that file managers paste the files.
// A promise: it holds the items' IDs alone, so that a drag of tens of thousands of icons starts at once. When a
// receiver first asks for one of these types, the items are read a fetch at a time, those gone by then left out,
// and each gets its providers; each provider exports when first asked, once.
class PTPasteboardMimeData : public QMimeData {
public:
    static inline const QString GnomeCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");
    // Items read in one fetch.
    static constexpr qsizetype ItemsPerFetch = 256;
    using Providers = std::vector<std::unique_ptr<PTPasteboardItemProvider>>;
    // Appends the providers of one item, in their order.
    using MakeProviders = std::function<void(PTItem* item, Providers& into)>;

    PTPasteboardMimeData(const QVector<pt::store::ObjectID>& items, MakeProviders make, bool clipboard,
                         const QStringList& excludedTypes = {});
    ~PTPasteboardMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferredType) const override;

private:
    // Reads the items and makes their providers, the first time only.
    void makeProviders() const;

    QVector<pt::store::ObjectID> items_;
    MakeProviders make_;
    QStringList formats_;
    mutable Providers providers_;
    mutable bool made_ = false;
};
