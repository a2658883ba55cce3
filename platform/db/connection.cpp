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
    changes_.reset(); // before the engine's handle goes
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(name_, false);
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
    if (!QSqlDatabase::contains(name_))
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    return QSqlDatabase::database(name_, false);
}

} // namespace db
