#include "pgsunucu.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port number nothing on the machine listens on. The server opens no network port,
// only a socket named after the number in a folder of its own, so any number would do;
// a free one keeps it so should the server ever listen on the loopback too.
int freePort() {
    int port = 0;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(s);
    }
    return port > 0 ? port : 40000 + static_cast<int>(::getpid() % 20000);
}

QString quoted(const QString& value) {
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("pgsunucu-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs `sql` with `values` bound on a connection of its own; returns the first column
// of the first row, if any.
QVariant runAlone(const PgSunucu& server, const QString& sql, const QVariantList& values) {
    const QString name = nextConnectionName();
    QVariant result;
    QString failure;
    {
        QSqlDatabase database = server.open(name);
        {
            QSqlQuery q(database);
            if (!PgSunucu::execute(q, sql, values))
                failure = q.lastError().text();
            else if (q.isSelect() && q.next())
                result = q.value(0);
        } // the prepared statement is freed while the connection is still open
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, failure).toStdString());
    return result;
}

} // namespace

bool PgSunucu::connectionLost(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code.isEmpty() || code.startsWith(QLatin1String("57P"));
}

bool PgSunucu::execute(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    // The driver prepares with PREPARE ... AS, which takes no CREATE, SET or several
    // statements at once: a statement without values runs as it is.
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

PgSunucu::PgSunucu(const QString& binDir, bool durable) : bin_(binDir) {
    for (const char* program : {"initdb", "pg_ctl", "postgres"}) {
        const QFileInfo file(QDir(bin_).filePath(QLatin1String(program)));
        if (!file.isExecutable()) {
            error_ = QStringLiteral("PostgreSQL server program %1 not found (package "
                                    "postgresql-15; scripts/install-deps installs it)")
                         .arg(file.filePath());
            return;
        }
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        error_ = QStringLiteral("Qt's PostgreSQL driver QPSQL is missing (package "
                                "libqt6sql6-psql; scripts/install-deps installs it)");
        return;
    }
    installed_ = true;
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder: %1").arg(dir_.errorString());
        return;
    }
    port_ = freePort();
    // A socket's path has room for 107 bytes.
    const QString socket = QStringLiteral("%1/.s.PGSQL.%2").arg(dir_.path()).arg(port_);
    if (socket.toLocal8Bit().size() > 100) {
        error_ = QStringLiteral("temporary folder path too long for a socket: %1").arg(socket);
        return;
    }
    // initdb and postgres refuse to run as root: as root, they run as the user the
    // server package made, in a folder that user owns.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (!user) {
            error_ = QStringLiteral("running as root, and there is no postgres user to run "
                                    "the server as");
            return;
        }
        if (::chown(QFile::encodeName(dir_.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            error_ = QStringLiteral("cannot give %1 to the postgres user").arg(dir_.path());
            return;
        }
        asPostgres_ = true;
    }
    const QString data = dir_.filePath(QStringLiteral("data"));
    // No sync to disk unless asked: the cluster is thrown away, and a stopped server
    // loses nothing the kernel already has.
    QStringList initdb = {QStringLiteral("initdb"),
                          QStringLiteral("-D"),
                          data,
                          QStringLiteral("-U"),
                          userName(),
                          QStringLiteral("-E"),
                          QStringLiteral("UTF8"),
                          QStringLiteral("--locale=C.UTF-8"),
                          QStringLiteral("--auth-local=trust"),
                          QStringLiteral("--auth-host=reject")};
    if (!durable)
        initdb << QStringLiteral("--no-sync");
    if (!run(initdb, 120000))
        return;
    startWatchdog();
    QFile config(QDir(data).filePath(QStringLiteral("postgresql.conf")));
    const QString settings = QStringLiteral("\nlisten_addresses = ''\n"
                                            "unix_socket_directories = %1\n"
                                            "port = %2\n"
                                            "fsync = %3\n")
                                 .arg(quoted(dir_.path()))
                                 .arg(port_)
                                 .arg(durable ? QStringLiteral("on") : QStringLiteral("off"));
    if (!config.open(QIODevice::Append) || config.write(settings.toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write %1").arg(config.fileName());
        return;
    }
    config.close();
    if (start() && !createDatabase())
        stop();
}

PgSunucu::~PgSunucu() {
    closeAdministration();
    if (watchdog_ > 0)
        ::kill(static_cast<pid_t>(watchdog_), SIGTERM);
    const QString pidFile = dir_.filePath(QStringLiteral("data/postmaster.pid"));
    if (!QFile::exists(pidFile) || stop())
        return;
    // pg_ctl could not stop it: an immediate shutdown by hand, so no server outlives the
    // folder.
    // A pid file left by a server killed outright names a number that may belong to
    // another process by now: only a postgres on this folder is sent the signal.
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = file.readLine().trimmed().toInt();
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid > 0 && command.open(QIODevice::ReadOnly) &&
        command.readAll().contains(QFile::encodeName(dir_.path())))
        ::kill(pid, SIGQUIT);
}

QString PgSunucu::uri(const QString& database) const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("host"), socketDir());
    query.addQueryItem(QStringLiteral("port"), QString::number(port_));
    query.addQueryItem(QStringLiteral("user"), userName());
    return QStringLiteral("postgresql:///%1?%2").arg(database, query.toString(QUrl::FullyEncoded));
}

QString PgSunucu::log() const {
    QFile file(dir_.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSqlDatabase PgSunucu::configure(const QString& connectionName) const {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    database.setHostName(socketDir());
    database.setPort(port_);
    database.setDatabaseName(databaseName());
    database.setUserName(userName());
    return database;
}

QSqlDatabase PgSunucu::open(const QString& connectionName) const {
    QSqlDatabase database = configure(connectionName);
    if (database.open())
        return database;
    const QString failure = database.lastError().text();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    throw std::runtime_error(
        QStringLiteral("cannot connect to %1: %2").arg(uri(), failure).toStdString());
}

void PgSunucu::exec(const QString& sql, const QVariantList& values) const {
    runAlone(*this, sql, values);
}

QVariant PgSunucu::scalar(const QString& sql, const QVariantList& values) const {
    return runAlone(*this, sql, values);
}

bool PgSunucu::stop() {
    const bool stopped = run({QStringLiteral("pg_ctl"), QStringLiteral("stop"),
                              QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                              QStringLiteral("-m"), QStringLiteral("immediate"),
                              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30")},
                             40000);
    if (stopped)
        running_ = false;
    return stopped;
}

bool PgSunucu::start() {
    // -w: pg_ctl returns once the server takes connections, or fails after 30 seconds.
    running_ = run({QStringLiteral("pg_ctl"), QStringLiteral("start"), QStringLiteral("-D"),
                    dir_.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                    dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                    QStringLiteral("-t"), QStringLiteral("30")},
                   40000);
    if (!running_)
        error_ += QStringLiteral("\nserver log:\n") + log();
    return running_;
}

// The server program `command` names, with its arguments, as the user it runs as.
QStringList PgSunucu::serverCommand(const QStringList& command) const {
    QStringList words = command;
    words.first() = QDir(bin_).filePath(command.first());
    if (asPostgres_)
        words = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                            QStringLiteral("postgres"), QStringLiteral("--")} +
                words;
    return words;
}

bool PgSunucu::run(const QStringList& command, int timeoutMs) {
    QStringList arguments = serverCommand(command);
    const QString program = arguments.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The postgres user may not enter the test's own current folder.
    process.setWorkingDirectory(dir_.path());
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished)
        process.kill();
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        error_.clear();
        return true;
    }
    error_ = QStringLiteral("%1 %2 failed%3: %4")
                 .arg(program, arguments.join(QLatin1Char(' ')),
                      finished ? QString() : QStringLiteral(" (no answer)"),
                      QString::fromLocal8Bit(process.readAll()).trimmed());
    process.waitForFinished(1000);
    return false;
}

bool PgSunucu::createDatabase() {
    const QString name = nextConnectionName();
    {
        QSqlDatabase database = configure(name);
        database.setDatabaseName(QStringLiteral("postgres"));
        if (database.open()) {
            // A name, not a value: it cannot be bound, and it is our own constant.
            QSqlQuery q(database);
            if (!q.exec(QStringLiteral("CREATE DATABASE ") + databaseName()))
                error_ = QStringLiteral("cannot create the database: %1").arg(q.lastError().text());
            database.close();
        } else {
            error_ = QStringLiteral("cannot connect to the new server: %1")
                         .arg(database.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error_.isEmpty();
}

namespace {
const QString kTemplate = QStringLiteral("kutuphane_sablon");
}

void PgSunucu::renewDatabase(const std::function<void(const QString&)>& fill) {
    // Names, not values: they cannot be bound, and they are our own constants.
    if (!templateMade_) {
        administer(QStringLiteral("DROP DATABASE IF EXISTS ") + kTemplate);
        administer(QStringLiteral("CREATE DATABASE ") + kTemplate);
        fill(uri(kTemplate));
        templateMade_ = true;
    }
    administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseName()));
    administer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(databaseName(), kTemplate));
}

void PgSunucu::administer(const QString& sql) {
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (administration_.isEmpty()) {
            const QString name = nextConnectionName();
            QSqlDatabase database = configure(name);
            database.setDatabaseName(QStringLiteral("postgres"));
            if (!database.open()) {
                failure = database.lastError().text();
                database = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                break;
            }
            administration_ = name;
        }
        QSqlQuery q(QSqlDatabase::database(administration_, false));
        if (q.exec(sql))
            return;
        failure = q.lastError().text();
        const bool lost = connectionLost(q.lastError());
        q = QSqlQuery();
        closeAdministration();
        if (!lost)
            break;
    }
    throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, failure).toStdString());
}

void PgSunucu::closeAdministration() {
    if (administration_.isEmpty())
        return;
    QSqlDatabase::database(administration_, false).close();
    QSqlDatabase::removeDatabase(administration_);
    administration_.clear();
}

// A test that dies (an uncaught exception, a time-out of the test runner) runs no
// destructor: a shell that outlives it stops the server and removes the folder then.
void PgSunucu::startWatchdog() {
    const QString script =
        QStringLiteral("p=$1; d=$2; shift 2; while [ -e /proc/$p ]; do sleep 1; done; "
                       "\"$@\" >/dev/null 2>&1; rm -rf \"$d\"");
    const QStringList arguments =
        QStringList{QStringLiteral("-c"), script, QStringLiteral("pgsunucu-bekci"),
                    QString::number(::getpid()), dir_.path()} +
        serverCommand({QStringLiteral("pg_ctl"), QStringLiteral("stop"), QStringLiteral("-D"),
                       dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                       QStringLiteral("immediate")});
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments, QStringLiteral("/"),
                                 &watchdog_))
        watchdog_ = 0;
}
