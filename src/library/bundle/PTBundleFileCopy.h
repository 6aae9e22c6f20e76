#pragma once

#include "platform/runtime/DispatchQueue.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class PTFileNamer;

// Copies a file into a folder under a safe name that no other copy takes at the same time: the file is created
// exclusively under the name chosen, then the bytes follow.
class PTBundleFileCopy {
public:
    // Told each path the copy is about to create, before the file is made (a name then found taken is told too);
    // not the path of a copy's firstName, which the caller that made it knows of already.
    using Creating = std::function<void(const QString& path)>;

    // The name the copy got inside the folder (made safe and unique from `name`); empty when the source could
    // not be read or the copy failed, in which case nothing is left behind and *error (when given) says why.
    // A job copying many files names them through its own namer, when given.
    static QString copyIntoFolder(const QString& source, const QString& name, const QString& folder,
                                  QString* error = nullptr, PTFileNamer* namer = nullptr,
                                  const Creating& creating = nullptr);
    // The source opened for reading, without blocking on a pipe put in its place, when it is a regular file: its
    // descriptor and *size; -1 otherwise, and then *error says why.
    static int openRegularFile(const QString& source, qint64* size, QString* error);
    // A copy of a regular file of `size` bytes that the caller opened and checked, read from its offset on, or of
    // the bytes the caller read of it: a job that reads a file before copying it opens it once.
    struct Copy {
        int source = -1;
        qint64 size = 0;
        QString name;
        // The source's bytes when the caller read it whole to check it: written from here, and `source` is not
        // read, so that the file is read once.
        QByteArray data;
        // The safe name tried first, when the caller made it already from `name` (and has told of its path what
        // Creating would have been told).
        QString firstName;
        // The name the copy got inside the folder; empty when it failed, and then `error` says why.
        QString fileName;
        QString error;
    };
    // Makes the copies into the folder, each as the path variant does. With a serial queue as `naming`, all their
    // names are chosen and their files made in one turn of that queue, in order, so that the copies sharing it
    // never reach for the same name and a batch costs the queue one turn, not one a file; the bytes follow outside
    // it. A descriptor per copy stays open until its bytes are written: callers pass a bounded number at once.
    static void copyIntoFolder(QVector<Copy>& copies, const QString& folder, PTFileNamer* namer = nullptr,
                               const Creating& creating = nullptr, const pt::DispatchQueue& naming = {});
};
