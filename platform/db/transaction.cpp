#include "platform/db/transaction.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"

namespace db {

WriteTransaction::WriteTransaction(Connection* connection) : connection_(connection) {
    begin([](QSqlDatabase& database) { engine::beginWrite(database); });
}

WriteTransaction::WriteTransaction(Connection* connection, const QString& table,
                                   const QString& keyColumn, qint64 key)
    : connection_(connection) {
    begin([&](QSqlDatabase& database) { engine::beginRowWrite(database, table, keyColumn, key); });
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
    guarded_ = engine::guardsStatements(database);
    open_ = true;
    connection_->transaction_ = this;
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
        engine::commitWrite(database);
    } catch (const Error& e) {
        connection_->failed(e);
        rollback();
        throw;
    }
    open_ = false;
    connection_->transaction_ = nullptr;
    undo_.clear();
    connection_->wrote();
}

void WriteTransaction::rollback() {
    open_ = false;
    connection_->transaction_ = nullptr;
    // A lost server has rolled it back itself; a new connection is not made for that.
    if (connection_->Connected() && !connection_->lost_) {
        QSqlDatabase database = connection_->database();
        engine::rollbackWrite(database);
    }
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
}

} // namespace db
