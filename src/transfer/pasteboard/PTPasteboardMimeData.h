#pragma once

#include "platform/store/ObjectID.h"

#include <QByteArrayList>
#include <QHash>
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
// A promise: it holds the items' IDs alone, so that a drag of tens of thousands of icons starts at once. The item
// type is answered from the IDs, without reading an item. For the files, the items are read a fetch at a time,
// those gone by then left out, and each gets its providers; each provider exports when first asked, once.
// The files' data is built once, after every item has been read (for a drag, on the turns that read them; for a paste
// served by us, on the turns its first ask starts; else when first asked for), and answered as built from then on. A drag's exports run on the export workers once its files
// are first wanted, a few at a time, and its list is built as they end. A drag's list is whole or nothing: once a
// file is missing (its export failed, or the icon's file is gone), no more is read or exported for it.
class PTPasteboardMimeData : public QMimeData {
public:
    static inline const QString GnomeCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");
    // Items read in one fetch: a fetch's items and their providers take a few milliseconds of a turn on a busy machine.
    static constexpr qsizetype ItemsPerFetch = 128;
    // A turn of the main queue reads fetches until this much time has passed (at least one fetch).
    static constexpr int MillisecondsPerTurn = 8;
    using Providers = std::vector<std::unique_ptr<PTPasteboardItemProvider>>;
    // Appends the providers of one item, in their order.
    using MakeProviders = std::function<void(PTItem* item, Providers& into)>;

    PTPasteboardMimeData(const QVector<pt::store::ObjectID>& items, MakeProviders make, bool clipboard,
                         const QStringList& excludedTypes = {});
    ~PTPasteboardMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

    // Reads the items a few fetches per turn of the main queue from now on, then lists their files and builds the
    // list, so that the window keeps answering and a receiver's first ask finds the list built: a file manager asks
    // as the pointer enters it, and one that is kept waiting refuses the drop, or takes none from us again. Files
    // that need an export are left to the first ask, and those after them. A drag calls it as it starts; listed is
    // called once the list is built on those turns, or a file is found missing.
    void readOnLaterTurns(std::function<void()> listed = {});
    // Calls listed once the file list has been built on later turns: those a first ask for it started (see
    // isReadyFor), so that a paste waits for the list rather than have the window build it there and then.
    void onListed(std::function<void()> listed);
    // Whether the file list has been built, so that an ask for it is answered at once.
    bool isListed() const;
    // Whether the type's data can be had at once; when the files' cannot, the items are read on later turns and
    // the exports started on the workers (see readOnLaterTurns), so that the ask is answered once the list is built
    // rather than held up for it.
    bool isReadyFor(const QString& type);
    // Whether the type is one of the files', in one layout or another.
    static bool isFileType(const QString& type);
    // Whether the file list built has any file: none when every icon went, or had its file gone, since the copy.
    bool offersFiles() const { return !urls_.isEmpty(); }
    // How many of the files listed so far could not be made or found; nothing is answered in their place.
    qsizetype missingFiles() const { return missing_; }

protected:
    QVariant retrieveData(const QString& type, QMetaType preferredType) const override;

private:
    // Whether every item has been read and given its providers.
    bool isRead() const { return next_ == items_.size(); }
    // Reads the items not yet read and makes their providers.
    void makeProviders() const;
    // Reads the next fetch of items and makes their providers; false when none is left, or the library has gone.
    bool makeNextProviders() const;
    // The items' object URIs, each once, less those deleted since; reads no item.
    QStringList itemURIs() const;
    // Reads an item fetch, lists a file or builds the file list, whichever is next; false when none is left but
    // what waits for the first ask.
    bool prepareNext();
    // Starts exports on the workers, up to one for each, in the providers' order.
    void startExports();
    // Reads on the next turn of the main queue, unless a turn is already to come.
    void scheduleTurn();
    // Lists the file of the next provider not yet listed; false when none is left, or when it needs an export and
    // exporting is false.
    bool listNextFile(bool exporting) const;
    // The files of every provider, in the type's layout; reads, lists and exports what is left.
    QByteArray fileList(const QString& type) const;

    QVector<pt::store::ObjectID> items_;
    MakeProviders make_;
    QStringList formats_;
    mutable Providers providers_;
    // The first item not yet read.
    mutable qsizetype next_ = 0;
    // The files listed so far, also in the file type's layout (joined as they come: joined at once, 50,000 of them
    // held the main thread a tenth of a second), and how many providers they come from.
    mutable QByteArrayList urls_;
    mutable QByteArray uriList_;
    mutable size_t listed_ = 0;
    mutable qsizetype missing_ = 0;
    // The file types' data, by type, built once every item has been read.
    mutable QHash<QString, QByteArray> fileLists_;
    std::function<void()> listedHandler_;
    // Whether the list is a drag's, had whole or not at all.
    bool whole_ = false;
    bool turnScheduled_ = false;
    // Whether the files were asked for, so that the exports go on; the next provider to start one, and how many run.
    bool exporting_ = false;
    size_t nextExport_ = 0;
    int exportsRunning_ = 0;
};
