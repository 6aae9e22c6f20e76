/*
 * Records what browser code asks of its shell, transfer and sidebar seams, so that tests can steer
 * the answers and check the requests. Each fake exposes public fields. A test sets some of them
 * beforehand, such as the window, the selected type, whether URLs are handled and the current
 * collection. It reads others afterwards: call logs, counters and the last arguments passed. Most
 * completions and blocks handed to the fakes run at once. The exception is the inspector save,
 * which is held when holdEditSaves is set. SvgOnlyValidation keeps paths ending in ".svg" and
 * accepts only items of the SVG type.
 */
#pragma once

#include "browser/PTBrowserShell.h"
#include "browser/PTBrowserSidebar.h"
#include "browser/PTBrowserTransfer.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTImportValidation.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QStringList>

// Fakes of the browser's seams that record what they are asked; the real ones live in higher subsystems.
class FakeBrowserShell : public PTBrowserShell {
public:
    QWidget* window = nullptr;
    qint64 type = 1;
    PTLicence* licence = nullptr;
    QColor color;
    QAction darkItem{QStringLiteral("Dark")};
    QAction hoverItem{QStringLiteral("Hover")};
    // Log of shell calls in the order they arrive: "clear", "refit" and "prefs " followed by the
    // identifier.
    QStringList calls;
    QList<QList<QUrl>> revealed;

    QWidget* mainWindow() override { return window; }
    qint64 selectedType() override { return type; }
    PTLicence* selectedLicence() override { return licence; }
    // Puts type and licence back to their starting values, so a later selectedType or
    // selectedLicence read sees the cleared state.
    void clearSelectedType() override
    {
        calls << QStringLiteral("clear");
        type = 1;
        licence = nullptr;
    }
    QColor iconColor() override { return color; }
    void recalculateGridViewOptionsWidth() override { calls << QStringLiteral("refit"); }
    QAction* darkModeMenuItem() override { return &darkItem; }
    QAction* gridViewHoverLabelsMenuItem() override { return &hoverItem; }
    // The action is ignored and nothing is logged.
    void addActionAfterFind(QAction*) override {}
    void presentPreferences(const QString& identifier) override { calls << QStringLiteral("prefs ") + identifier; }
    // Each call's list is kept as its own entry, so the number of reveal requests and the URLs of
    // each can both be checked.
    void showFileURLsInFinder(const QList<QUrl>& urls) override { revealed << urls; }
};

class FakeBrowserTransfer : public PTBrowserTransfer {
public:
    // When false, handlesURLs refuses everything. An empty URL list is refused even when this is
    // true.
    bool handles = true;
    QList<QUrl> queued;
    QList<QUrl> sheetURLs;
    PTCollection* sheetTarget = nullptr;
    int sheets = 0;
    QStringList calls;
    QVector<PTItem*> exported;
    // Stays -2 until the format overload of presentExportSheet stores the format it was given.
    int exportFormat = -2;
    ExportOutput exportOutput;
    QWidget* exportParent = nullptr;
    // One entry per mimeDataForItems call, in call order.
    QVector<Use> uses;

    bool handlesURLs(const QList<QUrl>& urls) override { return handles && !urls.isEmpty(); }
    void queueItems(const QList<QUrl>& urls) override { queued += urls; }
    // Builds a new QMimeData on every call. It carries each item's file URL and, under ItemType,
    // the payload made from the items' object ID URIs in the same order. Renderings are ignored,
    // and the object is not kept by the fake.
    QMimeData* mimeDataForItems(const QVector<PTItem*>& items, const QVector<Rendering>&, Use use) override
    {
        auto* data = new QMimeData;
        QStringList uris;
        QList<QUrl> files;
        for (PTItem* item : items) {
            uris << item->objectID().uriString();
            files << item->fileURL();
        }
        data->setUrls(files);
        data->setData(ItemType, itemPayload(uris));
        uses << use;
        return data;
    }
    // Adds a single "SVG Code" entry and reports that entries were added.
    bool addCopyFormatEntries(QMenu* menu, const ItemsSource&) override
    {
        menu->addAction(QStringLiteral("SVG Code"));
        return true;
    }
    void addPresetEntries(QMenu* menu, const ItemsSource& items) override
    {
        QAction* action = menu->addAction(QStringLiteral("Web"));
        // The lambda keeps a copy of the items source and calls it only when the action fires. So
        // exported holds what the source yields at click time, not at menu-building time. The fake
        // must outlive the menu's action, because the lambda captures this.
        QObject::connect(action, &QAction::triggered, [this, items] { exported = items(); });
    }
    void presentExportSheet(const QVector<PTItem*>& items, int format) override
    {
        exported = items;
        exportFormat = format;
    }
    // This overload leaves exportFormat untouched, so a test can tell which overload ran.
    void presentExportSheet(const QVector<PTItem*>& items, const ExportOutput& output, QWidget* parent) override
    {
        exported = items;
        exportOutput = output;
        exportParent = parent;
    }
    void presentReplaceSheet(const QVector<PTItem*>& items,
                             std::function<void(const QVector<PTItem*>&)> completion) override
    {
        // The completion runs synchronously with the same items, as if every item were confirmed
        // for replacement.
        completion(items);
    }
    void presentAddIconsSheet(const QList<QUrl>& urls, PTCollection* target) override
    {
        // sheets counts every presentation, while sheetURLs and sheetTarget keep only the latest
        // call's arguments.
        ++sheets;
        sheetURLs = urls;
        sheetTarget = target;
    }
    // Only the start and end of a drag are logged. moveDrag logs nothing, so calls shows the
    // drag's order without an entry per move.
    void beginDrag(const QPointF&, QWidget*) override { calls << QStringLiteral("begin"); }
    void moveDrag(const QPointF&, QWidget*) override {}
    void endDrag(Qt::DropAction /*action*/, bool /*droppedHere*/) override { calls << QStringLiteral("end"); }
};

class FakeBrowserSidebar : public PTBrowserSidebar {
public:
    PTCollection* current = nullptr;
    QVector<PTCollection*> inspectedSets;
    QVector<PTItem*> inspectedItems;
    int setsCalls = 0;
    int reloads = 0;
    // The last objects passed to selectItems.
    Objects selected;
    // What the source list has selected.
    Objects sourceSelection;
    QStringList calls;

    PTCollection* currentCollection() override { return current; }
    Objects selectedGroupsAndCollections() override { return sourceSelection; }
    // Stores the objects, then runs the completion before returning if one was given. The flag
    // argument is ignored.
    void selectItems(const Objects& objects, bool, std::function<void()> completion) override
    {
        selected = objects;
        if (completion)
            completion();
    }
    // The block runs immediately and synchronously.
    void forceSelectionPropagation(const std::function<void()>& block) override { block(); }
    void beginEditForManagedObject(pt::store::ManagedObject*) override { calls << QStringLiteral("edit"); }
    // Counts the calls and keeps only the latest sets. The objects argument is ignored.
    void setInspectedCollections(const QVector<PTCollection*>& sets, const Objects&) override
    {
        ++setsCalls;
        inspectedSets = sets;
    }
    void setInspectedItems(const QVector<PTItem*>& items, bool) override { inspectedItems = items; }
    void reloadInspector() override { ++reloads; }
    bool beginEditingItemName() override
    {
        calls << QStringLiteral("rename");
        return true;
    }
    // Set to keep the completion of the inspector's save, which then runs when the test says so.
    std::function<void(std::function<void()>)> holdEditSaves;
    // Without a hook, the completion runs at once. With one, the completion is moved into the
    // hook, and the save stays unfinished until the test calls it.
    void saveInspectedItemEdits(std::function<void()> completion) override
    {
        if (holdEditSaves)
            holdEditSaves(std::move(completion));
        else
            completion();
    }
    // No application is ever named for any files.
    QString applicationForFiles(const QList<QUrl>&) override { return {}; }
    void openFilesInApplication(const QList<QUrl>&, const QString&) override {}
    // Names its one application; opens when clicked.
    class FakeOpenInControl : public OpenInControl {
    public:
        using OpenInControl::OpenInControl;
        // The URLs from the last setFileURLs call.
        QList<QUrl> files;
        void setFileURLs(const QList<QUrl>& urls) override { files = urls; }
        QString selectedApplication() const override { return QStringLiteral("org.example.Viewer.desktop"); }
        // Lets a test trigger open() as a user's click would.
        void click() const { open(); }
    };
    FakeOpenInControl* openIn = nullptr;
    // Each call makes a new control and makes openIn point at it, so openIn refers to the latest
    // one.
    OpenInControl* makeOpenInControl(QWidget* parent) override { return openIn = new FakeOpenInControl(parent); }
};

// Takes the files whose names end in ".svg", and the icons of SVG items.
class SvgOnlyValidation : public PTImportValidation {
public:
    // Keeps the accepted paths in input order. The comparison is case-sensitive, so "A.SVG" is
    // dropped. The quint64 argument is ignored.
    QStringList validateURLStrings(const QStringList& paths, quint64) const override
    {
        QStringList accepted;
        for (const QString& path : paths) {
            if (path.endsWith(QStringLiteral(".svg")))
                accepted << path;
        }
        return accepted;
    }
    std::optional<QString> invalidIconReason(int, qint64, const QString&, qint64 itemType) const override
    {
        // No reason means the icon is valid. Any item type other than SVG gets the same fixed
        // reason, whatever the other arguments are.
        return itemType == PTItem::SVG ? std::nullopt : std::optional<QString>(QStringLiteral("not an SVG document"));
    }
};
