#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QTimer>

namespace db {

namespace {
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("baglanti-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

Connection::Connection() : name_(nextConnectionName()), idle_(std::make_unique<QObject>()) {}

Connection::~Connection() {
    Close();
}

void Connection::Open(const QString& path) {
    Close();
    path_ = path;
    // Said here in our words; the engine is told not to create the file either.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Veritabanı dosyası bulunamadı: %1").arg(path));
    openWith(engine::driverName(), path);
}

void Connection::OpenServer(const QString& conninfo) {
    Close();
    path_ = engine::serverDisplayName(conninfo);
    openWith(engine::serverDriverName(), conninfo);
    conninfo_ = conninfo;
}

void Connection::openWith(const QString& driver, const QString& target) {
    QSqlDatabase database = QSqlDatabase::addDatabase(driver, name_);
    try {
        // Qt's driver for the server is a package of its own, which may be missing.
        if (!database.isValid())
            throw Error(QStringLiteral("Veritabanı sürücüsü %1 bulunamadı; programın "
                                       "kurulumu eksik.")
                            .arg(driver));
        engine::configure(database, target, busyMs_);
        if (!database.open())
            throw Error(engine::describe(database.lastError()));
        engine::prepareOpened(database, target);
        changes_ = std::make_unique<engine::ChangeWatch>(database);
    } catch (...) {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
}

void Connection::Close() {
    conninfo_.clear();
    lost_ = false;
    closeHandle();
}

void Connection::closeHandle() {
    changes_.reset(); // before the engine's handle goes
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(name_, false);
        engine::closing(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void Connection::wrote() {
    if (copyPending_)
        return;
    copyPending_ = true;
    QTimer::singleShot(0, idle_.get(), [this] {
        copyPending_ = false;
        if (transaction_ || !Connected())
            return;
        QSqlDatabase database = QSqlDatabase::database(name_, false);
        engine::copyLogBack(database);
    });
}

bool Connection::Connected() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Connection::database() const {
    // Every way to the engine passes here, so a lost server is found out and reopened
    // whatever is used first. A connection is never a const object itself.
    if (!conninfo_.isEmpty())
        const_cast<Connection*>(this)->ensureOpen();
    if (!QSqlDatabase::contains(name_))
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    return QSqlDatabase::database(name_, false);
}

void Connection::failed(const Error& error) {
    if (!conninfo_.isEmpty() && error.message().startsWith(engine::serverLost()))
        lost_ = true;
}

void Connection::ensureOpen() {
    if (conninfo_.isEmpty()) {
        if (!Connected())
            throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
        return;
    }
    if (!lost_ && Connected())
        return;
    lost_ = true;
    // Its statements before the loss are gone with the server's session; running the
    // rest on a new one would save half of it.
    if (transaction_)
        throw Error(engine::serverLost() +
                    QStringLiteral(" Süren yazma işlemi kaydedilmedi; sunucuya yeniden "
                                   "ulaşılınca baştan yapın."));
    closeHandle();
    openWith(engine::serverDriverName(), conninfo_); // still down: the same message
    lost_ = false;
}

} // namespace db
