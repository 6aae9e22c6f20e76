#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace pt::store {
class ObjectContext;
}

// The file under a journal of a long change of the library (an import, a removal), kept in a folder of the
// package so that a change that never ended can be tidied at the next launch. A record is one line, written (alone or with
// a batch of others) in one unbuffered write before what it names is done, so a kill cuts at most the last line,
// which reading drops. Paths
// are recorded relative to the package, which may be moved before the next launch. Records may come from any
// thread.
class PTJournalFile {
public:
    // A new journal in the folder of that name in the current library's package. Without a library, or when the
    // file cannot be made (the folder is a link, in a package from elsewhere), nothing is recorded (said in the
    // log) and the change goes on.
    PTJournalFile(const QString& folderName, const QString& extension);
    void append(const QByteArray& line);
    // The path as a record holds it: relative to the package, with line breaks and '%' percent-encoded (names may
    // hold line breaks); decodedPath reads it.
    QByteArray encodedPath(const QString& path) const;
    // The change ended: the journal goes.
    void remove();

    // Whatever stands under a journal's name in the folder of the package; not all of it need be a journal. A
    // folder that is a link is not listed (nor removed: it may be the user's).
    static QStringList journalsIn(const QString& libraryPath, const QString& folderName, const QString& extension);
    // The whole lines of the journal, or nothing when it is no regular file of at most maxSize (a link, a pipe or a
    // device in a package from elsewhere is never followed, waited on or read without end).
    static std::optional<QList<QByteArray>> readLines(const QString& journal, qint64 maxSize);
    // The path an encoded record names, made absolute and clean.
    static QString decodedPath(const QByteArray& encoded, const QString& libraryPath);
    // Strikes out, in place, each whole record of the journal that begins with one of the kinds: its first byte
    // becomes '#', which no record begins with, so that no launch acts on it again. Bytes are only overwritten, never
    // added, so a full disk takes it too. When no record of the kinds is there, `orAppend` (whole lines, if any) is
    // added at the end instead, over a line a kill cut short; that a full disk may refuse. False when the
    // journal is no regular file of the package below no link, or a record could not be struck or added, or the disk
    // did not take it.
    static bool strike(const QString& journal, const QString& libraryPath, const QByteArrayList& kinds,
                       const QByteArray& orAppend = {});
    // What a launch does with the journals of one kind: it reads and acts on them in a worker context of the
    // library's store, and answers what tells the user, which runs on the main queue once that context has ended
    // and the tidying no longer holds the quit: an alert it shows waits for nothing else.
    using Tidying = std::function<std::function<void()>(pt::store::ObjectContext& worker, const QStringList& journals,
                                                        const QString& libraryPath)>;
    // Lists the current library's journals of the kind now, so that changes started later are not touched, and
    // tidies them on a worker; `done` runs on the main queue when all is over (at once when there is no journal).
    // Main thread, with the library's store open.
    static void tidy(const QString& folderName, const QString& extension, Tidying tidying,
                     std::function<void()> done);
    // The same for journals listed earlier, by journals() below.
    static void tidy(const QStringList& journals, Tidying tidying, std::function<void()> done);
    // The current library's journals of the kind, listed now. Main thread.
    static QStringList journals(const QString& folderName, const QString& extension);
    // A tidying started by tidy() has not ended yet. Any thread.
    static bool isTidying();
    // Runs `then` on the main queue once every tidying started so far has ended (on a later turn when none runs):
    // what copies the package waits for it, so that no file goes from under the copy. Any thread.
    static void afterTidying(std::function<void()> then);
    // The depth of a clean path below the package's sets folder (1 for a set folder, 2 for a file right inside one),
    // or 0 when it lies elsewhere.
    static int depthInSets(const QString& path, const QString& libraryPath);
    // The same below the sets folder as setsFolder gives it, for many paths of one package. A path that is not
    // clean below the sets folder (an empty, "." or ".." part) is taken for lying elsewhere.
    static int depthBelow(const QString& path, const QString& setsFolder);
    // The package's sets folder, clean and ending in a slash.
    static QString setsFolder(const QString& libraryPath);

private:
    std::mutex mutex_;
    QString library_;
    // Relative to the package.
    QString name_;
    QFile file_;
};
