#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/sqlite/dosya.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Whether this user may write `path`. The superuser passes every permission check, so
// a file (or folder) that gives nobody the right to write it counts as read-only for
// everyone: someone made it so on purpose, and a program run as root must not undo
// that by writing. A read-only file system is refused to root as well.
bool mayWrite(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(native.constData(), W_OK) == 0;
}

} // namespace

void Connection::checkFile(const QString& path, const QStringList& tables, bool forWriting) {
    using Kind = FileRefused::Kind;
    const QFileInfo info(path);
    // Said here in our words; the engine is told not to create the file either.
    if (!info.exists())
        throw FileRefused(Kind::Missing,
                          QStringLiteral("Veritabanı dosyası bulunamadı: %1").arg(shown(path)));
    if (info.isDir())
        throw FileRefused(Kind::Folder,
                          QStringLiteral("%1 bir dosya değil, bir klasör; veritabanı dosyası "
                                         "olarak açılamaz.")
                              .arg(shown(path)));
    if (!info.isFile())
        throw FileRefused(Kind::NotAFile, QStringLiteral("%1 sıradan bir dosya değil (bir aygıt "
                                                         "ya da boru); veritabanı dosyası "
                                                         "olarak açılamaz.")
                                              .arg(shown(path)));
    engine::checkFile(path, tables);
    if (!forWriting)
        return;
    // Said now rather than at the first save, and nothing is opened: every save would
    // fail, and the engine would not even start its shared log on such a file.
    if (!mayWrite(path))
        throw FileRefused(Kind::ReadOnly,
                          QStringLiteral("%1 dosyasına yazma izniniz yok (dosya salt okunur); "
                                         "bu durumda hiçbir kayıt saklanamayacağı için "
                                         "veritabanı açılmadı, dosyaya dokunulmadı. Dosyaya "
                                         "yazma izni verin (chmod u+w %2) ya da dosyanın "
                                         "sahibine başvurun.")
                              .arg(shown(path), info.fileName()));
    // The engine keeps its shared log in two files beside the database while it is open.
    const QString folder = info.absolutePath();
    if (!mayWrite(folder))
        throw FileRefused(Kind::FolderReadOnly,
                          QStringLiteral("%1 klasörüne yazma izniniz yok; veritabanı açıkken "
                                         "yanında %2-wal ve %2-shm dosyaları tutulur, bu yüzden "
                                         "veritabanı açılmadı, dosyaya dokunulmadı. Klasöre "
                                         "yazma izni verin (chmod u+w %1) ya da klasörün "
                                         "sahibine başvurun.")
                              .arg(QDir::toNativeSeparators(folder), info.fileName()));
}

void Connection::Open(const QString& path, const QStringList& tables) {
    Close();
    path_ = path;
    checkFile(path, tables, true);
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
        engine_ = &engine::of(database);
        engine_->configure(database, target, busyMs_);
        if (!database.open())
            throw Error(engine::describe(database.lastError()));
        engine_->prepareOpened(database, target);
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
        engine_->closing(database);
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
        engine_->copyLogBack(database);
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
