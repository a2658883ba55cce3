#include "platform/db/transaction.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"

namespace db {

WriteTransaction::WriteTransaction(Connection* connection) : connection_(connection) {
    if (!connection_ || !connection_->Connected())
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    if (connection_->transaction())
        throw Error(QStringLiteral("Bu bağlantıda zaten süren bir yazma işlemi var."));
    QSqlDatabase database = connection_->database();
    engine::beginWrite(database);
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
    QSqlDatabase database = connection_->database();
    try {
        engine::commitWrite(database);
    } catch (const Error&) {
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
    if (connection_->Connected()) {
        QSqlDatabase database = connection_->database();
        engine::rollbackWrite(database);
    }
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
}

} // namespace db
