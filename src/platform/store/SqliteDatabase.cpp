/*
 * Wraps one SQLite connection with three ways to open it, a cache of prepared statements keyed by
 * their SQL text, and error reports that tell a full disk from other SQL failures. Every open goes
 * through openWith, which adds the no-mutex and extended-result-code flags, so the connection does
 * no locking of its own. Statements prepared here live as long as the object: the destructor
 * finalizes each cached one before it closes the connection.
 */
#include "platform/store/SqliteDatabase.h"

#include "platform/store/StoreError.h"

#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

namespace pt::store {

pt::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const QString& path, bool readOnly)
{
    // A read-only open never creates the file; a writable one creates it when missing.
    return openWith(path, path.toUtf8(), readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

pt::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::openImmutable(const QString& path)
{
    // With immutable=1 SQLite treats the file as unchanging, taking no locks and not checking it
    // for changes.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + QByteArrayLiteral("?immutable=1");
    return openWith(path, uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

pt::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::openWithPrivateLogIndex(const QString& path)
{
    // The lock-free file system, and exclusive locking before the first read: SQLite then keeps the log's index
    // on the heap and never asks for the shared-memory file.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + QByteArrayLiteral("?vfs=unix-none");
    auto db = openWith(path, uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // Set right after opening, before anything reads; when it fails the connection is dropped on
    // return and its destructor closes it.
    if (db)
        if (auto r = (*db)->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")); !r)
            return r.error();
    return db;
}

pt::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::openWith(const QString& path, const QByteArray& name,
                                                                     int flags)
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_EXRESCODE makes calls return extended codes; lastErrorCode masks them back to
    // the primary code.
    const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // Without a handle the code's generic text is the only message; closing a null handle does
        // nothing.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return storeError(StoreOpenFailed, QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db));
}

SqliteDatabase::~SqliteDatabase()
{
    for (sqlite3_stmt* statement : std::as_const(cache_))
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// Runs the SQL with no bindings; an error message keeps only its first 80 characters.
pt::Result<void> SqliteDatabase::exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        return storeError(lastErrorIsDiskFull() ? StoreDiskFull : StoreSqlFailed,
                          QStringLiteral("%1: %2").arg(sql.left(80), text));
    }
    return {};
}

// Prepared as persistent since it is kept for the connection's life; a failed prepare is not
// cached, so the next call tries again, and the caller gets an invalid statement and can read the
// reason through error.
SqliteStatement SqliteDatabase::statement(const QString& sql)
{
    sqlite3_stmt* statement = cache_.value(sql);
    if (!statement) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK)
            return SqliteStatement(nullptr);
        cache_.insert(sql, statement);
    }
    return SqliteStatement(statement);
}

// Fills the caller's slot from the cache on first use, so later calls skip the hash look-up; the
// slot stays null while preparing fails.
SqliteStatement SqliteDatabase::statement(const QString& sql, sqlite3_stmt*& slot)
{
    if (!slot) {
        if (!statement(sql).isValid())
            return SqliteStatement(nullptr);
        slot = cache_.value(sql);
    }
    return SqliteStatement(slot);
}

pt::Error SqliteDatabase::error(const QString& doing) const
{
    return storeError(lastErrorIsDiskFull() ? StoreDiskFull : StoreSqlFailed, QStringLiteral("%1: %2 (%3)")
                                          .arg(doing, QString::fromUtf8(sqlite3_errmsg(db_)))
                                          .arg(sqlite3_extended_errcode(db_)));
}

int SqliteDatabase::lastErrorCode() const
{
    // Masking with 0xff keeps the primary result code: SQLITE_IOERR_WRITE, 778, becomes
    // SQLITE_IOERR, 10.
    return sqlite3_errcode(db_) & 0xff;
}

bool SqliteDatabase::lastErrorIsDiskFull() const
{
    const int code = lastErrorCode();
    const int system = sqlite3_system_errno(db_);
    // A full disk shows either as SQLITE_FULL or as an I/O error whose system error is no space
    // left or quota exceeded.
    return code == SQLITE_FULL || (code == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT));
}

// The first column of the first row as text; a query that yields no row gives an empty string
// rather than an error.
pt::Result<QString> SqliteDatabase::queryText(const QString& sql)
{
    SqliteStatement query = statement(sql);
    if (!query.isValid())
        return error(sql);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        return query.value(0, AttributeType::String).toString();
    if (rc == SQLITE_DONE)
        return QString();
    return error(sql);
}

} // namespace pt::store
