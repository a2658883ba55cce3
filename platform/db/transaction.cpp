/*
 * Holds one database write open on a connection until it is committed or rolled back. Each
 * constructor hands begin() a different way for the engine to start, and begin() then records the
 * transaction on the connection and in a per-thread list. Both endings pass through closed(),
 * which removes those records. Steps registered with onRollback() are run by a rollback and
 * dropped by a successful commit.
 */
#include "platform/db/transaction.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"

#include <QFileInfo>
#include <algorithm>

namespace db {

namespace {
// Per thread: a connection, and so its transactions, belong to the thread that opened it.
std::vector<WriteTransaction*>& openList() {
    thread_local std::vector<WriteTransaction*> list;
    return list;
}
} // namespace

const std::vector<WriteTransaction*>& WriteTransaction::openOnThisThread() {
    return openList();
}

QString WriteTransaction::where() const {
    return QStringLiteral("%1:%2")
        .arg(QFileInfo(QString::fromUtf8(where_.file_name())).fileName())
        .arg(where_.line());
}

void WriteTransaction::abandon() {
    if (open_)
        rollback();
}

WriteTransaction::WriteTransaction(Connection* connection, std::source_location where)
    : connection_(connection), where_(where) {
    begin([](QSqlDatabase& database) { engine::of(database).beginWrite(database); });
}

WriteTransaction::WriteTransaction(Connection* connection, const QString& table,
                                   const QString& keyColumn, qint64 key, std::source_location where)
    : connection_(connection), where_(where) {
    begin([&](QSqlDatabase& database) {
        engine::of(database).beginRowWrite(database, table, keyColumn, key);
    });
}

WriteTransaction::WriteTransaction(Connection* connection, AddingRows, std::source_location where)
    : connection_(connection), where_(where) {
    begin([](QSqlDatabase& database) { engine::of(database).beginAddingWrite(database); });
}

void WriteTransaction::begin(const std::function<void(QSqlDatabase&)>& start) {
    if (!connection_)
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    if (connection_->transaction())
        throw Error(QStringLiteral("Bu bağlantıda zaten süren bir yazma işlemi var."));
    QSqlDatabase database = connection_->database();
    if (!database.isOpen())
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    try {
        start(database);
    } catch (const Error& e) {
        connection_->failed(e);
        throw;
    }
    // Recorded only once the engine has started: if start() throws, neither the connection nor the
    // thread's list points at an object whose constructor failed.
    guarded_ = connection_->engine().guardsStatements();
    open_ = true;
    connection_->transaction_ = this;
    openList().push_back(this);
}

WriteTransaction::~WriteTransaction() {
    if (open_)
        rollback();
}

void WriteTransaction::onRollback(std::function<void()> undo) {
    undo_.push_back(std::move(undo));
}

void WriteTransaction::Commit() {
    if (!open_)
        throw Error(QStringLiteral("Yazma işlemi zaten bitmiş."));
    try {
        // A lost server is said so here too, and nothing of the transaction is kept.
        QSqlDatabase database = connection_->database();
        connection_->engine().commitWrite(database);
    } catch (const Error& e) {
        // The connection learns of the error first, because rollback() reads lost_ to decide
        // whether to talk to the server.
        connection_->failed(e);
        rollback();
        throw;
    }
    // Detached before wrote() runs, so transaction_ is already null there and the destructor has
    // nothing to roll back.
    closed();
    undo_.clear();
    connection_->wrote();
}

void WriteTransaction::closed() {
    open_ = false;
    connection_->transaction_ = nullptr;
    auto& list = openList();
    // Searched by value because transactions on different connections may end in any order: with A
    // and B open, ending A leaves B. The list is the thread's own, so the end must come on the
    // thread that began it.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void WriteTransaction::rollback() {
    // Closed first, so the undo functions find the connection without a transaction.
    closed();
    // A lost server has rolled it back itself; a new connection is not made for that.
    if (connection_->Connected() && !connection_->lost_) {
        QSqlDatabase database = connection_->database();
        connection_->engine().rollbackWrite(database);
    }
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
}

} // namespace db
