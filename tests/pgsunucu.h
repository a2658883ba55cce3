#pragma once

// A private PostgreSQL 15 server for the tests of the shared database: a cluster made
// with initdb in a temporary folder, reached only through a Unix socket in that folder,
// stopped and removed again with the object.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>

class PgSunucu {
public:
    // Makes the cluster, starts the server, waits until it takes connections and
    // creates the database. When it cannot (no server binaries, no Qt driver, a server
    // that does not start), isRunning() is false and error() tells why. `binDir` holds
    // initdb, pg_ctl and postgres. A test's server skips syncing to disk; a `durable`
    // one (for measurements) syncs every commit as a library's server would.
    explicit PgSunucu(const QString& binDir = QStringLiteral("/usr/lib/postgresql/15/bin"),
                      bool durable = false);
    ~PgSunucu();
    PgSunucu(const PgSunucu&) = delete;
    PgSunucu& operator=(const PgSunucu&) = delete;

    bool isRunning() const { return running_; }
    // Whether the server programs and Qt's driver are there at all; without them a test
    // skips, with them a server that does not start is a failure.
    bool isInstalled() const { return installed_; }
    QString error() const { return error_; }

    // Where a client finds it: the socket's folder, the number in the socket's name,
    // the database and the superuser (local connections need no password).
    QString socketDir() const { return dir_.path(); }
    int port() const { return port_; }
    QString databaseName() const { return QStringLiteral("kutuphane_test"); }
    QString userName() const { return QStringLiteral("kutuphane"); }
    // The same for libpq: postgresql:///db?host=<folder>&port=N&user=U
    QString uri() const { return uri(databaseName()); }
    QString uri(const QString& database) const;
    // The server's own log, for failure messages.
    QString log() const;

    // A new QPSQL connection under `connectionName`, opened; throws std::runtime_error
    // with the driver's text when it cannot be. The caller closes it and calls
    // QSqlDatabase::removeDatabase once its copies are gone.
    QSqlDatabase open(const QString& connectionName) const;
    // The connection set up but not opened, for tests of a failing open.
    QSqlDatabase configure(const QString& connectionName) const;

    // Makes the test database anew as a copy of a template database, which `fill` gives
    // its content the first time, through a libpq URI naming it. Copying a template costs
    // a fraction of building the same tables again, and leaves nothing of the case before
    // (rows, tables, triggers and functions a test added). Connections still open to the
    // old database are cut. Throws std::runtime_error when the server refuses.
    void renewDatabase(const std::function<void(const QString& templateUri)>& fill);

    // Runs a statement through a connection of its own, as another desk would; throws
    // std::runtime_error with the driver's text when it fails.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    // Runs `sql` on `query`'s connection, `values` bound when there are any; false with
    // the error in the query when it fails.
    static bool execute(QSqlQuery& query, const QString& sql, const QVariantList& values);
    // Whether `error` is of a connection the server dropped (stopped and started again by
    // a test): no state code, or one of class 57. Such a connection is opened again.
    static bool connectionLost(const QSqlError& error);
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

    // Stops the server at once, as a crash or a pulled cable would (open connections
    // break), and starts it again on the same socket. Both return whether they did;
    // error() tells why not.
    bool stop();
    bool start();

private:
    QStringList serverCommand(const QStringList& command) const;
    bool run(const QStringList& command, int timeoutMs);
    void startWatchdog();
    bool createDatabase();
    // Runs `sql` on the server's own database through a connection kept for it, opened
    // again when the server was stopped under it.
    void administer(const QString& sql);
    void closeAdministration();

    QTemporaryDir dir_;
    QString bin_;
    int port_ = 0;
    bool installed_ = false;
    bool running_ = false;
    bool asPostgres_ = false;
    qint64 watchdog_ = 0;
    QString error_;
    QString administration_;
    bool templateMade_ = false;
};
