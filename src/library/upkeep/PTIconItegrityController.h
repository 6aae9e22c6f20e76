#pragma once

#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

class PTItem;

// Checks that each item's file exists and decodes as the item's type: WebP through the WebP decoder, SVG through
// the SVG engine's parser, PDF by opening it and its first page, everything else as an image. The files are
// checked concurrently; the caller's thread waits for the result, or hears it later (checkIntegrityInBackground).
// A file found valid is not decoded again while its path, type, size and modification time stay the same.
//
// Made and used on the thread of the items' context (the main thread): the type and file location of every
// item are read there before the workers start, and the workers see only those.
class PTIconItegrityController : public std::enable_shared_from_this<PTIconItegrityController> {
public:
    explicit PTIconItegrityController(const QVector<PTItem*>& items);
    // With the items' file paths as PTItem::filePaths gives them and their types, where the caller has them
    // already.
    PTIconItegrityController(const QVector<PTItem*>& items, const QStringList& paths, const QVector<qint64>& types);
    // Files not yet begun are left unread.
    ~PTIconItegrityController();
    PTIconItegrityController(const PTIconItegrityController&) = delete;
    PTIconItegrityController& operator=(const PTIconItegrityController&) = delete;

    // Whether no item failed. Checks on the first call only; later calls answer the first result.
    bool checkIntegrity();
    // The same check without waiting, for selections of thousands whose files take seconds to decode: `answered`
    // runs on the main queue with what checkIntegrity() answers from then on. For a controller held by a
    // shared_ptr; when the last one goes first, the workers stop and nothing is answered.
    void checkIntegrityInBackground(std::function<void(bool)> answered);
    // The items that failed and their file URLs, in the order in which they failed (one index in both).
    const QVector<PTItem*>& invalidItems() const { return invalidItems_; }
    const QVector<QUrl>& invalidURLs() const { return invalidURLs_; }

    // Whether the file decodes as that item type. Any thread.
    static bool isValidFile(qint64 type, const QString& path);

private:
    struct Check;
    std::shared_ptr<Check> start();
    bool finish(const Check& check);

    QVector<PTItem*> items_;
    QStringList paths_;
    QVector<qint64> types_;
    QVector<PTItem*> invalidItems_;
    QVector<QUrl> invalidURLs_;
    bool checked_ = false;
    bool result_ = false;
    std::shared_ptr<Check> running_;
};
