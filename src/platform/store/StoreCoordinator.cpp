#include "platform/store/StoreCoordinator.h"

#include "platform/runtime/Logging.h"
#include "platform/store/SearchIndex.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/store/TextFold.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

namespace pt::store {

namespace {

// SQL NULL stays NULL. Any other value is read as UTF-8 text, folded by case and diacritics, and
// handed back as a copy, because folded is freed on return.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray folded = foldCaseAndDiacritics(QString::fromUtf8(text, sqlite3_value_bytes(arguments[0]))).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// Rolls back unless committed; keeps every exit of a write path from leaving a transaction open.
class Transaction {
public:
    explicit Transaction(SqliteDatabase& db) : db_(db) {}
    ~Transaction()
    {
        if (open_)
            db_.exec(QStringLiteral("ROLLBACK"));
    }
    // BEGIN IMMEDIATE takes the write lock at once, so a busy store fails here, after the busy
    // timeout, rather than at the first write. open_ is set only when the BEGIN succeeded.
    pt::Result<void> begin()
    {
        auto r = db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
        open_ = r.ok();
        return r;
    }
    pt::Result<void> commit()
    {
        // A failed COMMIT leaves open_ set, so the destructor still rolls back.
        auto r = db_.exec(QStringLiteral("COMMIT"));
        if (r)
            open_ = false;
        return r;
    }

private:
    SqliteDatabase& db_;
    bool open_ = false;
};

pt::Error closedError()
{
    return storeError(StoreNoCoordinator, QStringLiteral("The store is closed"));
}

// SQLite takes a file shorter than its header for a new, empty database and writes over it.
bool hasDatabaseHeader(const QString& path)
{
    // The 16 bytes include the literal's terminating NUL, matching the first 16 bytes of a
    // database file.
    static const QByteArray magic("SQLite format 3", 16);
    QFile file(path);
    // A file that cannot be opened, or is shorter than 16 bytes, counts as headerless.
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

// Why a first write of the file failed: a full disk or an I/O error says nothing of what the file holds.
pt::Error openFailure(const SqliteDatabase& db, const QString& path, const pt::Error& error)
{
    // Disk full is tested before SQLITE_NOTADB, because a full disk tells nothing about the file's
    // contents. Any other failure keeps the underlying message.
    pt::Error failure;
    if (db.lastErrorIsDiskFull())
        failure = storeError(StoreDiskFull, QStringLiteral("The disk holding %1 is full").arg(path));
    else if (db.lastErrorCode() == SQLITE_NOTADB)
        failure = storeError(StoreNotAStore, QStringLiteral("%1 is not a store").arg(path));
    else
        failure = storeError(StoreOpenFailed, QStringLiteral("%1 cannot be read or written: %2")
                                                  .arg(path, error.localizedDescription()));
    // The path goes into userInfo in every case, so callers can name the file.
    failure.userInfo.insert(pt::Error::FilePathKey, path);
    return failure;
}

bool bit(quint64 mask, int index)
{
    // A mask holds 64 bits, so index must be 0 to 63. For example, bit(0b101, 2) is true and
    // bit(0b101, 1) is false.
    return mask & (quint64(1) << index);
}

} // namespace

StoreCoordinator::StoreCoordinator(QString path, std::shared_ptr<const ObjectModel> model,
                                   std::unique_ptr<SqliteDatabase> db)
    : path_(std::move(path))
    , model_(std::move(model))
    , db_(std::move(db))
{
}

StoreCoordinator::~StoreCoordinator() = default;

pt::Result<std::shared_ptr<StoreCoordinator>> StoreCoordinator::open(const QString& path,
                                                                     std::shared_ptr<const ObjectModel> model)
{
    return open(path, std::move(model), Options{});
}

pt::Result<std::shared_ptr<StoreCoordinator>> StoreCoordinator::open(const QString& path,
                                                                     std::shared_ptr<const ObjectModel> model,
                                                                     const Options& options)
{
    const QFileInfo file(path);
    // A missing or empty file passes, since SQLite makes a new store there. A non-empty file
    // without the header is refused before SQLite could write over it.
    if (file.size() > 0 && !hasDatabaseHeader(path))
        return storeError(StoreOpenFailed, QStringLiteral("%1 is not a database").arg(path));
    // A file or folder that cannot be written (a read-only medium, another user's library) is read where it is.
    const bool readOnly = file.exists() && (!file.isWritable() || !QFileInfo(file.path()).isWritable());
    // A missing file is never read-only here, so it is opened writable and can be created.
    auto db = SqliteDatabase::open(path, readOnly);
    if (!db)
        return db.error();
    std::shared_ptr<StoreCoordinator> coordinator(new StoreCoordinator(path, std::move(model), std::move(*db)));
    // Set before prepare, which reads readOnly_ to choose between openReadOnly and setJournalMode.
    coordinator->readOnly_ = readOnly;
    if (auto r = coordinator->prepare(options); !r)
        return r.error();
    return coordinator;
}

pt::Result<void> StoreCoordinator::setJournalMode(const Options& options)
{
    const QString wanted = options.journalMode == JournalMode::Wal ? QStringLiteral("wal") : QStringLiteral("delete");
    // Changing the mode needs the file to itself, and SQLite does not wait for a process that creates the same
    // store at the same moment (waiting could deadlock): try again until the busy timeout has passed.
    QDeadlineTimer deadline(options.busyTimeoutMs);
    // Only SQLITE_BUSY is retried, every 10 ms until the deadline. With busyTimeoutMs of 5000 that
    // is about 500 tries; any other failure ends the loop at once.
    auto mode = db_->queryText(QStringLiteral("PRAGMA journal_mode=%1").arg(wanted));
    while (!mode && db_->lastErrorCode() == SQLITE_BUSY && !deadline.hasExpired()) {
        sqlite3_sleep(10);
        mode = db_->queryText(QStringLiteral("PRAGMA journal_mode=%1").arg(wanted));
    }
    if (!mode)
        return openFailure(*db_, path_, mode.error());
    if (mode->toLower() != wanted)
        return storeError(StoreOpenFailed, QStringLiteral("%1 cannot use journal mode %2").arg(path_, wanted));
    return {};
}

pt::Result<void> StoreCoordinator::openReadOnly()
{
    // If the plain read-only connection can read the schema, it is kept as it is.
    if (db_->queryText(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return {};
    // A store in write-ahead-log mode needs its shared-memory file, which a read-only folder cannot hold unless
    // it came with the store. The log, when there is one, holds changes the store file lacks and is read without
    // that file; without a log, the store file is all there is.
    const bool logged = QFileInfo::exists(path_ + QStringLiteral("-wal"));
    auto reader = logged ? SqliteDatabase::openWithPrivateLogIndex(path_) : SqliteDatabase::openImmutable(path_);
    if (!reader)
        return reader.error();
    // The new connection replaces the first one, which is closed when its unique_ptr releases it.
    db_ = std::move(*reader);
    // The replacement must pass the same read, or the store is reported as unreadable.
    if (auto r = db_->queryText(QStringLiteral("SELECT count(*) FROM sqlite_master")); !r)
        return storeError(StoreOpenFailed, QStringLiteral("%1 cannot be read: %2").arg(path_, r.error().localizedDescription()));
    return {};
}

pt::Result<void> StoreCoordinator::prepare(const Options& options)
{
    // Set first so that journal-mode retries and the first reads wait on locks instead of failing
    // at once.
    sqlite3_busy_timeout(db_->handle(), options.busyTimeoutMs);
    if (auto r = readOnly_ ? openReadOnly() : setJournalMode(options); !r)
        return r;
    // Set again because openReadOnly may have swapped in a fresh connection without a timeout.
    sqlite3_busy_timeout(db_->handle(), options.busyTimeoutMs);
    // Reads through a map of the file: no copy of each page into the page cache. The limit only reserves address
    // space; pages past it are read as before.
    for (const char* pragma : {"PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON", "PRAGMA mmap_size=1073741824"})
        if (auto r = db_->exec(QString::fromLatin1(pragma)); !r)
            return r;
    // SQLITE_DETERMINISTIC declares that the same input always gives the same output, which lets
    // SQLite use pt_fold where only such functions are allowed.
    sqlite3_create_function_v2(db_->handle(), "pt_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               foldFunction, nullptr, nullptr, nullptr);

    auto hasMetadata = db_->queryText(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='pt_metadata'"));
    if (!hasMetadata)
        return hasMetadata.error();
    // The count comes back as text, so "0" means there is no metadata table: a new, empty file. It
    // gets the schema unless it is read-only.
    if (*hasMetadata == QLatin1String("0")) {
        if (readOnly_)
            return storeError(StoreNotAStore, QStringLiteral("%1 is not a store and cannot be written").arg(path_));
        if (auto r = createSchema(); !r)
            return r;
    }
    StoreMetadata metadata;
    SqliteStatement read = db_->statement(QStringLiteral("SELECT key, value FROM pt_metadata"));
    // A pt_metadata that lacks the key and value columns fails to compile here and is not taken
    // for a store.
    if (!read.isValid())
        return storeError(StoreNotAStore, QStringLiteral("%1 is not a store").arg(path_));
    while (read.step() == SQLITE_ROW) {
        const QString key = read.value(0, AttributeType::String).toString();
        const QString value = read.value(1, AttributeType::String).toString();
        if (key == QLatin1String("store_uuid"))
            storeUuid_ = value;
        else if (key == QLatin1String("model_hash"))
            metadata.modelHash = value;
        else if (key == QLatin1String("model_name"))
            metadata.modelName = value;
    }
    // storeUuid_ is what objectIDForUri and exists compare IDs against, so a store must have one.
    if (storeUuid_.isEmpty())
        return storeError(StoreNotAStore, QStringLiteral("%1 has no store identity").arg(path_));
    // The hash alone decides compatibility; the names only feed the message.
    if (metadata.modelHash != model_->hash())
        return storeError(StoreIncompatible, QStringLiteral("%1 was made by model %2, not %3")
                                                 .arg(path_, metadata.modelName, model_->name()));
    // Searches work without the index, only slower: a store that cannot get one still opens.
    if (!readOnly_)
        if (auto r = SearchIndex::ensure(*db_, *model_); !r)
            qCWarning(lcStore) << "no search index for" << path_ << ":" << r.error().localizedDescription();
    // Checked even when read-only, so an index already in the file is still used for searches.
    if (auto indexed = SearchIndex::present(*db_, *model_))
        searchIndexed_ = *indexed;
    return {};
}

pt::Result<void> StoreCoordinator::createSchema()
{
    // The transaction rolls back on every return before commit. That includes the early success
    // below, where nothing has been written.
    Transaction transaction(*db_);
    if (auto r = transaction.begin(); !r)
        return r;
    // Another connection may have created it while this one waited for the lock.
    auto tables = db_->queryText(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!tables)
        return tables.error();
    // With the lock held, a non-empty file that now has pt_metadata was made a store by another
    // connection and is accepted. Any other non-empty file is refused.
    if (*tables != QLatin1String("0")) {
        auto hasMetadata = db_->queryText(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='pt_metadata'"));
        if (hasMetadata && *hasMetadata == QLatin1String("1"))
            return {};
        return storeError(StoreNotAStore, QStringLiteral("%1 holds a database that is not a store").arg(path_));
    }
    const QString created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // The identity is a fresh UUID, upper-case and without braces. The creation time is UTC in ISO
    // form.
    if (auto r = writeSchema(*db_, *model_, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), created); !r)
        return r;
    return transaction.commit();
}

pt::Result<void> StoreCoordinator::writeSchema(SqliteDatabase& db, const ObjectModel& model, const QString& storeUuid,
                                              const QString& created)
{
    // Runs inside the caller's transaction and opens none itself. The two store tables come first,
    // then user_version, then the model's own statements.
    QStringList statements{
        QStringLiteral("CREATE TABLE pt_metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL) STRICT"),
        QStringLiteral("CREATE TABLE pt_primarykey(entity TEXT PRIMARY KEY, max INTEGER NOT NULL) STRICT"),
        QStringLiteral("PRAGMA user_version = %1").arg(model.version()),
    };
    statements << model.schemaStatements();
    for (const QString& statement : statements)
        if (auto r = db.exec(statement); !r)
            return r;
    const QVector<std::pair<QString, QString>> metadata{
        {QStringLiteral("store_uuid"), storeUuid},
        {QStringLiteral("model_name"), model.name()},
        {QStringLiteral("model_hash"), model.hash()},
        {QStringLiteral("created"), created},
    };
    for (const auto& [key, value] : metadata) {
        // The same cached statement is handed out on each pass. The SqliteStatement's destructor
        // at the end of the pass resets it for the next key.
        SqliteStatement insert = db.statement(QStringLiteral("INSERT INTO pt_metadata(key, value) VALUES(?, ?)"));
        insert.bind(1, key);
        insert.bind(2, value);
        if (insert.step() != SQLITE_DONE)
            return db.error(QStringLiteral("writing the store metadata"));
    }
    for (const auto& entity : model.entities()) {
        // Each entity starts at max 0, so the first key reservePrimaryKeys hands out is 1.
        SqliteStatement insert = db.statement(QStringLiteral("INSERT INTO pt_primarykey(entity, max) VALUES(?, 0)"));
        insert.bind(1, entity->name());
        if (insert.step() != SQLITE_DONE)
            return db.error(QStringLiteral("writing the key table"));
    }
    return {};
}

pt::Result<StoreMetadata> StoreCoordinator::metadataForStore(const QString& path)
{
    // Checked first so that asking for metadata never creates a file where there was none.
    if (!QFileInfo(path).isFile())
        return storeError(StoreOpenFailed, QStringLiteral("No store at %1").arg(path));
    // Opened read-only. The connection closes when db goes out of scope on any return.
    auto db = SqliteDatabase::open(path, true);
    if (!db)
        return db.error();
    StoreMetadata metadata;
    SqliteStatement read = (*db)->statement(QStringLiteral("SELECT key, value FROM pt_metadata"));
    if (!read.isValid())
        return storeError(StoreNotAStore, QStringLiteral("%1 is not a store").arg(path));
    int rc;
    while ((rc = read.step()) == SQLITE_ROW) {
        const QString key = read.value(0, AttributeType::String).toString();
        const QString value = read.value(1, AttributeType::String).toString();
        if (key == QLatin1String("store_uuid"))
            metadata.storeUuid = value;
        else if (key == QLatin1String("model_name"))
            metadata.modelName = value;
        else if (key == QLatin1String("model_hash"))
            metadata.modelHash = value;
        else if (key == QLatin1String("created"))
            metadata.created = value;
    }
    // A step that stops with an error, rather than DONE, fails the whole read instead of returning
    // partial metadata.
    if (rc != SQLITE_DONE)
        return (*db)->error(QStringLiteral("reading the metadata of %1").arg(path));
    if (auto version = (*db)->queryText(QStringLiteral("PRAGMA user_version")))
        metadata.version = version->toInt();
    if (metadata.storeUuid.isEmpty())
        return storeError(StoreNotAStore, QStringLiteral("%1 has no store identity").arg(path));
    return metadata;
}

bool StoreCoordinator::isCompatible(const StoreMetadata& metadata, const ObjectModel& model)
{
    // An empty stored hash never matches, even against a model whose hash is empty.
    return !metadata.modelHash.isEmpty() && metadata.modelHash == model.hash();
}

QString StoreCoordinator::journalMode()
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return {};
    return db_->queryText(QStringLiteral("PRAGMA journal_mode")).valueOr(QString()).toLower();
}

std::optional<ObjectID> StoreCoordinator::objectIDForUri(QStringView uri) const
{
    return ObjectID::fromUri(uri, *model_, storeUuid_);
}

bool StoreCoordinator::exists(const ObjectID& id)
{
    // Checks that need no database run before locking. Null or temporary IDs, and IDs from another
    // store or model, are never found.
    if (id.isNull() || id.isTemporary() || id.storeUuid() != storeUuid_ || id.entity()->model() != model_.get())
        return false;
    std::lock_guard lock(mutex_);
    if (!db_)
        return false;
    SqliteStatement query = db_->statement(QStringLiteral("SELECT 1 FROM %1 WHERE pk = ?").arg(id.entity()->name()));
    query.bind(1, id.primaryKey());
    return query.step() == SQLITE_ROW;
}

pt::Result<qint64> StoreCoordinator::reservePrimaryKeys(const EntityDescription& entity, int count)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    // Adding count and reading the new max in one statement, under an IMMEDIATE transaction, keeps
    // two connections from reserving the same keys.
    Transaction transaction(*db_);
    if (auto r = transaction.begin(); !r)
        return r.error();
    qint64 last = 0;
    {
        // The inner scope ends the statement's use, and so resets it, before COMMIT runs.
        SqliteStatement update = db_->statement(
            QStringLiteral("UPDATE pt_primarykey SET max = max + ? WHERE entity = ? RETURNING max"));
        update.bind(1, qint64(count));
        update.bind(2, entity.name());
        if (update.step() != SQLITE_ROW)
            return db_->error(QStringLiteral("reserving keys of %1").arg(entity.name()));
        last = update.int64(0);
    }
    if (auto r = transaction.commit(); !r)
        return r.error();
    // The result is the first key of the reserved range. If max was 10 and count is 5, max becomes
    // 15 and 11 is returned, reserving 11 to 15.
    return last - count + 1;
}

StoreCoordinator::EntitySql& StoreCoordinator::sqlFor(const EntityDescription& entity)
{
    // Cached by the entity's address until close clears sql_. The returned reference also carries
    // the two statement slots.
    auto found = sql_.find(&entity);
    if (found != sql_.end())
        return *found;
    // opt leads the column list, then attributes, then relationship columns; readRowColumns reads
    // in exactly this order.
    QStringList columns{QStringLiteral("opt")};
    for (const auto& attribute : entity.attributes())
        columns << attribute.name;
    for (const auto& relationship : entity.relationships())
        if (relationship.hasColumn())
            columns << relationship.column;
    EntitySql sql;
    sql.columns = columns.join(QStringLiteral(", "));
    sql.selectByKey = QStringLiteral("SELECT %1 FROM %2 WHERE pk = ?").arg(sql.columns, entity.name());
    QStringList marks(columns.size(), QStringLiteral("?"));
    // The opt mark becomes the literal 1, so a new row starts at opt 1. For attributes a and b and
    // a relationship column c, the result is INSERT INTO E(pk, opt, a, b, c) VALUES(?, 1, ?, ?,
    // ?).
    marks.front() = QStringLiteral("1");
    sql.insert = QStringLiteral("INSERT INTO %1(pk, %2) VALUES(?, %3)")
                     .arg(entity.name(), sql.columns, marks.join(QStringLiteral(", ")));
    return *sql_.insert(&entity, std::move(sql));
}

StoreRow StoreCoordinator::readRowColumns(SqliteStatement& statement, const EntityDescription& entity, int first) const
{
    StoreRow row;
    // first is the index of opt: 0 after selectByKey, 1 when pk is selected ahead of it.
    row.opt = statement.int64(first);
    int column = first + 1;
    row.values.resize(entity.attributes().size());
    QVariant* values = row.values.data();
    for (const auto& attribute : entity.attributes())
        *values++ = statement.value(column++, attribute.type);
    // Keys of relationships without a column stay 0, which means no target.
    row.keys.resize(entity.relationships().size(), 0);
    for (int i = 0; i < entity.relationships().size(); ++i)
        if (entity.relationships()[i].hasColumn())
            row.keys[i] = statement.int64(column++);
    return row;
}

pt::Result<void> StoreCoordinator::close()
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return {};
    // Folds the log into the file and empties it, so that the file alone holds every commit.
    auto checkpoint = db_->queryText(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Statement slots in sql_ belong to this connection, so they are dropped before it is.
    sql_.clear();
    db_.reset();
    // A failed checkpoint is still reported, even though the store is closed by then.
    if (!checkpoint)
        return checkpoint.error();
    return {};
}

pt::Result<std::optional<StoreRow>> StoreCoordinator::readRow(const EntityDescription& entity, qint64 primaryKey)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    EntitySql& sql = sqlFor(entity);
    // The slot keeps this statement at hand in the entity's cache for repeated reads of one row.
    SqliteStatement query = db_->statement(sql.selectByKey, sql.selectByKeyStatement);
    if (!query.isValid())
        return db_->error(QStringLiteral("reading %1").arg(entity.name()));
    query.bind(1, primaryKey);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        return std::optional<StoreRow>(readRowColumns(query, entity, 0));
    if (rc == SQLITE_DONE)
        return std::optional<StoreRow>();
    return db_->error(QStringLiteral("reading %1").arg(entity.name()));
}

pt::Result<QVector<std::pair<qint64, StoreRow>>> StoreCoordinator::fetchRows(const EntityDescription& entity,
                                                                            const Predicate& predicate)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    QString where;
    QVector<QVariant> bindings;
    // The predicate writes the WHERE text and its values in positional order. The entity's search
    // statistics, or null, are passed in for it to use.
    if (auto r = predicate.toSql(entity, where, bindings, searchStatistics(entity, predicate)); !r)
        return r.error();
    SqliteStatement query = db_->statement(
        QStringLiteral("SELECT pk, %1 FROM %2 WHERE %3").arg(sqlFor(entity).columns, entity.name(), where));
    if (!query.isValid())
        return db_->error(QStringLiteral("fetching %1").arg(entity.name()));
    for (int i = 0; i < bindings.size(); ++i)
        query.bind(i + 1, bindings[i]);
    QVector<std::pair<qint64, StoreRow>> rows;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        rows.append({query.int64(0), readRowColumns(query, entity, 1)});
    // A step error midway discards the rows collected so far.
    if (rc != SQLITE_DONE)
        return db_->error(QStringLiteral("fetching %1").arg(entity.name()));
    return rows;
}

pt::Result<QVector<qint64>> StoreCoordinator::fetchKeys(const EntityDescription& entity, const Predicate& predicate)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    QString where;
    QVector<QVariant> bindings;
    if (auto r = predicate.toSql(entity, where, bindings, searchStatistics(entity, predicate)); !r)
        return r.error();
    SqliteStatement query = db_->statement(QStringLiteral("SELECT pk FROM %1 WHERE %2").arg(entity.name(), where));
    if (!query.isValid())
        return db_->error(QStringLiteral("fetching %1").arg(entity.name()));
    for (int i = 0; i < bindings.size(); ++i)
        query.bind(i + 1, bindings[i]);
    QVector<qint64> keys;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        keys.append(query.int64(0));
    if (rc != SQLITE_DONE)
        return db_->error(QStringLiteral("fetching %1").arg(entity.name()));
    return keys;
}

pt::Result<StoreCoordinator::ColumnRows> StoreCoordinator::fetchColumns(const EntityDescription& entity,
                                                                        const Predicate& predicate,
                                                                        const QVector<int>& attributes,
                                                                        const QVector<int>& relationships,
                                                                        bool utf8, const KeysRead& onKeys)
{
    // Built before locking, because it reads only the entity. Each relationship index must name
    // one with a column.
    QString columns = QStringLiteral("pk");
    for (int attribute : attributes)
        columns += QStringLiteral(", ") + entity.attributes()[attribute].name;
    for (int relationship : relationships) {
        Q_ASSERT(entity.relationships()[relationship].hasColumn());
        columns += QStringLiteral(", ") + entity.relationships()[relationship].column;
    }
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    QString where;
    QVector<QVariant> bindings;
    if (auto r = predicate.toSql(entity, where, bindings, searchStatistics(entity, predicate)); !r)
        return r.error();
    SqliteStatement query = db_->statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, entity.name(), where));
    if (!query.isValid())
        return db_->error(QStringLiteral("fetching %1").arg(entity.name()));
    for (int i = 0; i < bindings.size(); ++i)
        query.bind(i + 1, bindings[i]);
    // Results are flat arrays. For n rows, a attributes and r relationships, keys has n entries,
    // attributes has n×a in row order, and targets has n×r.
    ColumnRows rows;
    qsizetype told = 0;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        rows.keys.append(query.int64(0));
        // Keys are reported in full batches as they arrive. With batch size B and 2.5B rows,
        // onKeys sees B keys at row B, B at row 2B, and the last 0.5B after the loop.
        if (onKeys && rows.keys.size() - told == KeyBatchSize) {
            onKeys(rows.keys.constData() + told, KeyBatchSize);
            told = rows.keys.size();
        }
        int column = 1;
        for (int attribute : attributes) {
            const AttributeType type = entity.attributes()[attribute].type;
            // With utf8 set, strings come back as their stored bytes and skip conversion to
            // QString.
            rows.attributes.append(utf8 && type == AttributeType::String ? query.utf8(column) : query.value(column, type));
            ++column;
        }
        for (qsizetype i = 0; i < relationships.size(); ++i)
            rows.targets.append(query.int64(column++));
    }
    if (rc != SQLITE_DONE)
        return db_->error(QStringLiteral("fetching %1").arg(entity.name()));
    if (onKeys && rows.keys.size() > told)
        onKeys(rows.keys.constData() + told, rows.keys.size() - told);
    return rows;
}

// Called by each fetch and count with mutex_ already held.
const SearchStatistics* StoreCoordinator::searchStatistics(const EntityDescription& entity, const Predicate& predicate)
{
    if (!searchIndexed_.contains(&entity))
        return nullptr;
    // operator[] creates empty statistics for the entity on first use.
    SearchStatistics& statistics = searchStatistics_[&entity];
    // Only searches read them: other fetches never wait for a sample.
    if (!predicate.searchesColumns(entity))
        return &statistics;
    const auto largest = SearchStatistics::largestKey(*db_, entity);
    // Sampled again only when isStale judges them old against the largest key. A failed sample is
    // logged and the older statistics are kept.
    if (largest && statistics.isStale(*largest)) {
        if (auto sampled = SearchStatistics::sample(*db_, entity))
            statistics = std::move(*sampled);
        else
            qCWarning(lcStore) << "searching" << entity.name() << "unsampled:" << sampled.error().localizedDescription();
    }
    return &statistics;
}

pt::Result<qint64> StoreCoordinator::count(const EntityDescription& entity, const Predicate& predicate)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    QString where;
    QVector<QVariant> bindings;
    if (auto r = predicate.toSql(entity, where, bindings, searchStatistics(entity, predicate)); !r)
        return r.error();
    SqliteStatement query = db_->statement(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(entity.name(), where));
    if (!query.isValid())
        return db_->error(QStringLiteral("counting %1").arg(entity.name()));
    for (int i = 0; i < bindings.size(); ++i)
        query.bind(i + 1, bindings[i]);
    if (query.step() != SQLITE_ROW)
        return db_->error(QStringLiteral("counting %1").arg(entity.name()));
    return query.int64(0);
}

pt::Result<StoreCoordinator::WriteResult> StoreCoordinator::write(const ChangeSet& changes, MergePolicy policy)
{
    WriteResult result;
    // An empty change set returns before locking, so it succeeds even on a closed store.
    if (changes.isEmpty())
        return result;
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedError();
    if (auto r = writeLocked(changes, policy, result); !r)
        return r.error();
    return result;
}

// Rows go a batch per statement: the search index's delete trigger flushes the index at the end of every
// statement, and a statement per row made removing a large set take far more than its size in time.
pt::Result<void> StoreCoordinator::deleteRows(const ChangeSet& changes, WriteResult& result)
{
    // Groups the delete entries' keys by entity, in first-seen order.
    std::vector<std::pair<const EntityDescription*, QVector<qint64>>> byEntity;
    for (const ChangeEntry& entry : changes.entries()) {
        if (entry.kind != ChangeEntry::Kind::Delete)
            continue;
        const EntityDescription* entity = entry.id.entity();
        // A model has few entities, so a scan finds the group.
        auto group = std::find_if(byEntity.begin(), byEntity.end(), [&](const auto& g) { return g.first == entity; });
        if (group == byEntity.end())
            group = byEntity.insert(byEntity.end(), {entity, {}});
        group->second.append(entry.id.primaryKey());
    }
    for (const auto& [entity, keys] : byEntity) {
        // One statement of a fixed size per entity; a short last batch repeats its last key, which IN ignores.
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE pk IN (%2) RETURNING pk")
                                .arg(entity->name(), QStringLiteral("?, ").repeated(DeleteBatchSize - 1) + u'?');
        // RETURNING names the rows actually removed, so keys that had no row can be told apart.
        QSet<qint64> deleted;
        deleted.reserve(keys.size());
        for (qsizetype from = 0; from < keys.size(); from += DeleteBatchSize) {
            SqliteStatement remove = db_->statement(sql);
            if (!remove.isValid())
                return db_->error(QStringLiteral("deleting from %1").arg(entity->name()));
            for (int i = 0; i < DeleteBatchSize; ++i)
                remove.bind(i + 1, keys[std::min(from + i, keys.size() - 1)]);
            int rc;
            while ((rc = remove.step()) == SQLITE_ROW)
                deleted.insert(remove.int64(0));
            if (rc != SQLITE_DONE)
                return db_->error(QStringLiteral("deleting from %1").arg(entity->name()));
        }
        // Keys with no row to remove are reported as vanished.
        for (qint64 key : keys)
            if (!deleted.contains(key))
                result.vanished.insert(idFor(entity, key));
    }
    return {};
}

pt::Result<void> StoreCoordinator::writeLocked(const ChangeSet& changes, MergePolicy policy, WriteResult& result)
{
    // One relationship key written in this transaction, checked after the deletes against the row
    // it points at.
    struct KeyCheck {
        ObjectID source;
        int relationship;
        ObjectID target;
    };
    QVector<KeyCheck> checks;
    checks.reserve(qsizetype(changes.entries().size()) * 2);
    result.rows.reserve(qsizetype(changes.entries().size()));
    // mask selects which relationships to check; keys of 0 have no target and are skipped.
    const auto addChecks = [&](const ChangeEntry& entry, const StoreRow& row, quint64 mask) {
        const EntityDescription& entity = *entry.id.entity();
        for (int i = 0; i < row.keys.size(); ++i)
            if (row.keys[i] != 0 && bit(mask, i))
                checks.append({entry.id, i, idFor(entity.target(i), row.keys[i])});
    };

    // Inserted rows of indexed entities, indexed together once every row is written.
    QHash<const EntityDescription*, QVector<qint64>> toIndex;

    Transaction transaction(*db_);
    if (auto r = transaction.begin(); !r)
        return r;
    for (const ChangeEntry& entry : changes.entries()) {
        const EntityDescription& entity = *entry.id.entity();
        Q_ASSERT(!entry.id.isTemporary());
        if (entry.kind == ChangeEntry::Kind::Insert) {
            EntitySql& sql = sqlFor(entity);
            SqliteStatement insert = db_->statement(sql.insert, sql.insertStatement);
            if (!insert.isValid())
                return db_->error(QStringLiteral("inserting into %1").arg(entity.name()));
            int position = 1;
            // pk first, then values and keys in sqlFor's column order. opt is not bound, being the
            // literal 1.
            insert.bind(position++, entry.id.primaryKey());
            // Entries carry every column; at() binds them without copying each value first.
            Q_ASSERT(entry.values.values.size() == entity.attributes().size());
            for (int i = 0; i < entity.attributes().size(); ++i)
                insert.bind(position++, entry.values.values.at(i));
            for (int i = 0; i < entity.relationships().size(); ++i)
                if (entity.relationships()[i].hasColumn())
                    insert.bindKey(position++, entry.values.keys.value(i));
            if (insert.step() != SQLITE_DONE)
                return db_->error(QStringLiteral("inserting into %1").arg(entity.name()));
            if (searchIndexed_.contains(&entity))
                toIndex[&entity].append(entry.id.primaryKey());
            // opt 1 matches the literal the INSERT wrote.
            StoreRow row = entry.values;
            row.opt = 1;
            // Every key of a new row is checked.
            addChecks(entry, row, ~quint64(0));
            result.rows.emplace(entry.id, std::move(row));
        } else if (entry.kind == ChangeEntry::Kind::Update) {
            std::optional<StoreRow> stored;
            {
                EntitySql& sql = sqlFor(entity);
                SqliteStatement read = db_->statement(sql.selectByKey, sql.selectByKeyStatement);
                read.bind(1, entry.id.primaryKey());
                const int rc = read.step();
                if (rc == SQLITE_ROW)
                    stored = readRowColumns(read, entity, 0);
                else if (rc != SQLITE_DONE)
                    return db_->error(QStringLiteral("reading %1").arg(entity.name()));
            }
            // The row is no longer in the store, so the change is reported as vanished and
            // skipped.
            if (!stored) {
                result.vanished.insert(entry.id);
                continue;
            }
            // opt counts writes, so a stored opt different from the one the change was based on
            // means the row changed since it was read.
            const bool conflict = stored->opt != entry.original.opt;
            const bool storeWins = conflict && policy == MergePolicy::StoreTrumpByProperty;
            StoreRow row = *stored;
            QString assignments;
            QVector<QVariant> bound;
            quint64 writtenKeys = 0;
            for (int i = 0; i < entity.attributes().size(); ++i) {
                if (!bit(entry.changedAttributes, i))
                    continue;
                // When the store wins, a conflicting change still applies to properties the store
                // left as they were. Only properties the store itself changed keep their stored
                // value, and the object is marked adjusted.
                if (storeWins && stored->values.value(i) != entry.original.values.value(i)) {
                    result.adjusted.insert(entry.id);
                    continue;
                }
                row.values[i] = entry.values.values.value(i);
                // Each written property adds "name = ?, ". Changing only a gives UPDATE E SET a =
                // ?, opt = opt + 1 WHERE pk = ?.
                assignments += entity.attributes()[i].name + QStringLiteral(" = ?, ");
                bound.append(row.values[i]);
            }
            for (int i = 0; i < entity.relationships().size(); ++i) {
                if (!bit(entry.changedRelationships, i) || !entity.relationships()[i].hasColumn())
                    continue;
                if (storeWins && stored->keys.value(i) != entry.original.keys.value(i)) {
                    result.adjusted.insert(entry.id);
                    continue;
                }
                row.keys[i] = entry.values.keys.value(i);
                assignments += entity.relationships()[i].column + QStringLiteral(" = ?, ");
                // A key of 0 is written as NULL.
                bound.append(row.keys[i] == 0 ? QVariant() : QVariant(row.keys[i]));
                // Only keys actually written are checked later.
                writtenKeys |= quint64(1) << i;
            }
            // With nothing to write, no UPDATE runs and opt stays as stored.
            if (!assignments.isEmpty()) {
                SqliteStatement update = db_->statement(
                    QStringLiteral("UPDATE %1 SET %2opt = opt + 1 WHERE pk = ?").arg(entity.name(), assignments));
                if (!update.isValid())
                    return db_->error(QStringLiteral("updating %1").arg(entity.name()));
                for (int i = 0; i < bound.size(); ++i)
                    update.bind(i + 1, bound[i]);
                update.bind(int(bound.size()) + 1, entry.id.primaryKey());
                if (update.step() != SQLITE_DONE)
                    return db_->error(QStringLiteral("updating %1").arg(entity.name()));
                // Keeps row.opt equal to the stored opt after the increment.
                ++row.opt;
            }
            addChecks(entry, row, writtenKeys);
            result.rows.insert(entry.id, std::move(row));
        }
    }
    // Inserted rows are indexed once all rows are written, one call per entity. Any failure aborts
    // the transaction.
    for (auto batch = toIndex.cbegin(); batch != toIndex.cend(); ++batch)
        if (auto r = SearchIndex::indexInserted(*db_, *batch.key(), batch.value()); !r)
            return r;
    // Deletes last, so that keys written above that point at deleted rows are caught by the checks below.
    if (auto r = deleteRows(changes, result); !r)
        return r;
    // Whether a key's target row exists once this transaction commits.
    QHash<ObjectID, bool> known;
    const auto targetExists = [&](const ObjectID& target) {
        // A target inserted in this change set exists, and one deleted in it does not. Updates
        // leave existence unchanged, so their targets, like untouched rows, are looked up in the
        // store.
        if (const ChangeEntry* change = changes.find(target); change && change->kind != ChangeEntry::Kind::Update)
            return change->kind == ChangeEntry::Kind::Insert;
        // Each target is queried at most once; its answer is kept in known.
        auto found = known.constFind(target);
        if (found == known.cend()) {
            SqliteStatement query = db_->statement(QStringLiteral("SELECT 1 FROM %1 WHERE pk = ?").arg(target.entity()->name()));
            query.bind(1, target.primaryKey());
            found = known.insert(target, query.step() == SQLITE_ROW);
        }
        return *found;
    };
    for (const KeyCheck& check : checks) {
        if (targetExists(check.target))
            continue;
        const EntityDescription& entity = *check.source.entity();
        qCWarning(lcStore) << "nullifying" << entity.relationships()[check.relationship].name << "of"
                           << check.source.uriString() << ": its target no longer exists";
        // The dangling key becomes NULL in the store and 0 in the returned row, and the source
        // object is marked adjusted.
        SqliteStatement clear = db_->statement(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE pk = ?")
                                                   .arg(entity.name(), entity.relationships()[check.relationship].column));
        clear.bind(1, check.source.primaryKey());
        if (clear.step() != SQLITE_DONE)
            return db_->error(QStringLiteral("updating %1").arg(entity.name()));
        // check.source always has a row in result.rows, because each check was added next to its
        // row.
        result.rows[check.source].keys[check.relationship] = 0;
        result.adjusted.insert(check.source);
    }
    // Nothing is visible to other connections until here; any error return above rolls all of it
    // back.
    return transaction.commit();
}

} // namespace pt::store
