#pragma once

#include "platform/db/error.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

namespace engine {
class ChangeWatch;
class Engine;
} // namespace engine
class WriteTransaction;

// A database file refused before anything was written to it: the message says what the
// file is; kind() lets the program add what its users can do about it.
class FileRefused : public Error {
public:
    enum class Kind {
        Missing,       // nothing at the path
        Folder,        // a folder of that name
        NotAFile,      // a device, a pipe or the like
        Unreadable,    // no permission to read, or a read that failed
        Empty,         // zero bytes
        Foreign,       // a file of another kind (the message names it when it is known)
        Damaged,       // the engine's header, but the contents do not hold together
        NotOurs,       // a sound database without any of the tables asked for
        MissingTable,  // some of the tables asked for, not all
        ReadOnly,      // the file may be read but not written
        FolderReadOnly // the engine's files beside it cannot be made
    };
    FileRefused(Kind kind, const QString& message) : Error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// One open database: a file, or a database on a server. Datasets and queries run their statements
// on it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file read-write and shared. The file is never created here, and
    // nothing is written to it unless it is a sound database holding every one of
    // `tables` that this user may write: anything else is first read only and refused
    // as it is with a FileRefused (a missing file, a folder, an empty, foreign, damaged
    // or read-only file, one without these tables, a folder where the engine's files
    // beside it cannot be made). Other failures to open are an Error.
    void Open(const QString& path, const QStringList& tables = {});
    // The same checks alone, with no connection made: for a file about to be read or
    // copied (`forWriting` false skips the ones of writing).
    static void checkFile(const QString& path, const QStringList& tables, bool forWriting);
    // Opens a database on a PostgreSQL server, from a libpq URI
    // (postgresql://user@host:port/name) or service=NAME. path() then names it, without
    // any password.
    // Once the server has gone away, every use says it cannot be reached, and the first
    // use outside a write transaction tries to open the connection again (while the
    // server is down, saying the same). A write transaction open at the loss is lost
    // whole: its later statements and its commit fail, and none of it is run again.
    void OpenServer(const QString& conninfo);
    void Close();
    bool Connected() const;
    const QString& path() const { return path_; }
    // How long a statement waits for another program's write to finish before it
    // fails; takes effect at the next Open.
    void setBusyTimeout(int ms) { busyMs_ = ms; }

    // The engine's handle; an Error when the connection is not open (a server connection
    // that was lost is opened again here first, outside a write transaction).
    QSqlDatabase database() const;

    // The engine of this connection, chosen by its driver when it was opened.
    const engine::Engine& engine() const { return *engine_; }

    // What this connection changed since a table read its keys; nullptr when closed.
    engine::ChangeWatch* changes() const { return changes_.get(); }

    // The write transaction running on this connection, or nullptr.
    WriteTransaction* transaction() const { return transaction_; }

    // Told the error of a failed use: a server found gone is said so at every later use,
    // whether or not the driver has taken its connection for closed.
    void failed(const Error& error);

    // Called after each committed write: once the program is idle again (back in its
    // event loop) the log is copied back into the file, so that the file alone holds
    // what was written. Work in a loop pays for this once, not per write.
    void wrote();

private:
    friend class WriteTransaction;
    void openWith(const QString& driver, const QString& target);
    void closeHandle();
    // Throws unless the connection can be used, after opening a lost server connection again.
    void ensureOpen();
    WriteTransaction* transaction_ = nullptr;
    QString name_;
    QString path_;
    QString conninfo_; // of a server connection, kept to open it again once lost
    bool lost_ = false;
    int busyMs_ = 5000;
    const engine::Engine* engine_ = nullptr;
    std::unique_ptr<engine::ChangeWatch> changes_;
    std::unique_ptr<QObject> idle_; // context of the copy-back when idle
    bool copyPending_ = false;
};

} // namespace db
