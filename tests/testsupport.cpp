#include "testsupport.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>
#include <stdexcept>

TestDb::TestDb(bool chdir) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    sema::olustur(path());
    if (chdir) {
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
}

TestDb::~TestDb() {
    if (!oldCwd_.isEmpty())
        QDir::setCurrent(oldCwd_);
}

void TestDb::exec(const QString& sql, const QVariantList& values) const {
    db::Connection other;
    other.Open(path());
    db::runStatement(&other, sql, {}, values);
}

QVariant TestDb::scalar(const QString& sql, const QVariantList& values) const {
    db::Connection other;
    other.Open(path());
    QSqlQuery q = db::runStatement(&other, sql, {}, values);
    return q.next() ? q.value(0) : QVariant();
}

int TestDb::count(const QString& table) const {
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

void TestDb::addCategories(const QList<int>& numbers) const {
    for (int n : numbers)
        exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"),
             {n, QStringLiteral("Kategori %1").arg(n)});
}

OtherProcess::OtherProcess(const QString& path) {
    process_.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    if (!process_.waitForStarted())
        throw std::runtime_error("the sqlite3 program does not start");
    run(QStringLiteral(".timeout 200"));
}

OtherProcess::~OtherProcess() {
    process_.write(".quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(1000);
}

QString OtherProcess::run(const QString& sql) {
    static const QByteArray mark = "--hazir--";
    process_.write(sql.toUtf8() + "\n.print " + mark + "\n");
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains(mark)) {
        if (timer.elapsed() > 30000)
            throw std::runtime_error("the sqlite3 program does not answer");
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    errors_ = QString::fromUtf8(process_.readAllStandardError());
    return QString::fromUtf8(out.left(out.indexOf(mark))).trimmed();
}

namespace {
sqlite3* nativeHandle(const db::Connection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}
} // namespace

RefusedCommits::RefusedCommits(const db::Connection& connection) : raw_(nativeHandle(connection)) {
    sqlite3_commit_hook(
        static_cast<sqlite3*>(raw_), [](void*) { return 1; }, nullptr);
}

RefusedCommits::~RefusedCommits() {
    sqlite3_commit_hook(static_cast<sqlite3*>(raw_), nullptr, nullptr);
}

LockHeldElsewhere::LockHeldElsewhere(const QString& path, const db::Connection& waiting)
    : other_(path) {
    sqlite3_busy_timeout(nativeHandle(waiting), 200);
    other_.run(QStringLiteral("BEGIN IMMEDIATE;"));
}

LockHeldElsewhere::~LockHeldElsewhere() {
    other_.run(QStringLiteral("COMMIT;"));
}
