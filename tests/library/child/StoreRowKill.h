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
        operation_ = operation;
        table_ = table;
        row_ = row;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watch));
    }

private:
    static int watch(sqlite3* connection, char**, const sqlite3_api_routines*)
    {
        sqlite3_update_hook(connection, written, nullptr);
        return SQLITE_OK;
    }

    static void written(void*, int operation, const char*, const char* table, sqlite3_int64)
    {
        if (operation == operation_ && std::strcmp(table, table_) == 0 && ++written_ == row_)
            ChildLibrary::die();
    }

    static inline int operation_ = 0;
    static inline const char* table_ = "";
    static inline qint64 row_ = 0;
    static inline std::atomic<qint64> written_{0};
};
