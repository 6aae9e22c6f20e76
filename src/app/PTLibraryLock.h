#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

// Keeps a second process from opening the same library's store, also where no session bus tells the
// instances apart and in another login on the same home: a lock file in the user's state folder, named after the
// library's canonical path, that names the host and the process holding it. A lock of another host is never
// taken over: whether its process lives cannot be told from here.
class PTLibraryLock {
public:
    // How long a lock file may name no owner before it counts as left by a launch that died while writing it.
    static constexpr std::chrono::milliseconds UnnamedLockGrace{3000};
    // The lock a take-over of a stale lock file is made under, beside the lock file.
    static inline const QString TakeOverSuffix = QStringLiteral(".rmlock");

    explicit PTLibraryLock(const QString& libraryPath);
    ~PTLibraryLock();

    // False while another living process holds it; a lock left by a dead process is taken over, and so is one
    // naming no owner once it is older than the grace. A younger one is waited out, up to the grace, since its
    // owner may be writing its name.
    bool tryLock();
    QString lockFilePath() const;
    // "process <pid> on <host>" of the lock's holder after a failed attempt; empty when the file names none.
    QString holder() const;

    // The process-wide lock of the current library, kept until release(). When another holds it, false and who.
    static bool acquire(const QString& libraryPath, QString* holder = nullptr);
    // Lets go of the process-wide lock, once the library's store is closed.
    static void release();

private:
    // How old the lock file is when it names no owner after a failed attempt; nothing when it names one.
    std::optional<qint64> unnamedLockAge() const;

    std::unique_ptr<QLockFile> lock_;
    QString path_;
};
