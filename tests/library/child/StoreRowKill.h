#pragma once

#include "ChildLibrary.h"

#include <QtGlobal>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

// A kill at a point of the store's own work, whatever the machine's speed: the process ends with SIGKILL on the
// thread that writes the n-th row of that kind (SQLITE_INSERT or SQLITE_DELETE) of the table to the store file,
// inside its save's transaction, before that is committed. Set before the store opens its connections.
class StoreRowKill {
public:
    static void at(int operation, const char* table, qint64 row)
    {
        watch(operation, table);
        row_ = row;
    }

    // The same at the first row of that kind written once at least n of them are committed: those are in the
    // store file, and at least the row written is not, however many saves the store gathers into one transaction.
    static void afterCommitted(int operation, const char* table, qint64 rows)
    {
        watch(operation, table);
        committedRows_ = rows;
    }

private:
    static void watch(int operation, const char* table)
    {
        operation_ = operation;
        table_ = table;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(hook));
    }

    static int hook(sqlite3* connection, char**, const sqlite3_api_routines*)
    {
        sqlite3_update_hook(connection, written, nullptr);
        sqlite3_commit_hook(connection, committed, nullptr);
        sqlite3_rollback_hook(connection, rolledBack, nullptr);
        return SQLITE_OK;
    }

    static void written(void*, int operation, const char*, const char* table, sqlite3_int64)
    {
        if (operation != operation_ || std::strcmp(table, table_) != 0)
            return;
        if (committedRows_ > 0 ? committed_ >= committedRows_ : ++written_ == row_)
            ChildLibrary::die();
        ++pending_;
    }

    static int committed(void*)
    {
        committed_ += pending_.exchange(0);
        return 0;
    }

    static void rolledBack(void*) { pending_ = 0; }

    static inline int operation_ = 0;
    static inline const char* table_ = "";
    static inline qint64 row_ = 0;
    static inline qint64 committedRows_ = 0;
    static inline std::atomic<qint64> written_{0};
    // The rows of the open transaction, and of those committed.
    static inline std::atomic<qint64> pending_{0};
    static inline std::atomic<qint64> committed_{0};
};
