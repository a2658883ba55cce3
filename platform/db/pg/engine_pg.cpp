// PostgreSQL specifics: the connection from a libpq URI or service name, the lock that
// lets one desk write at a time, the server's messages in our words, and the catalog.
#include "platform/db/engine_parts.h"
#include "platform/db/error.h"
#include "platform/db/hata_metinleri.h"
#include "platform/db/statement.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdlib>
#include <libpq-fe.h>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace db::engine::pg {

// This engine behind engine.h's interface; each method means what the interface says.
class Motor final : public Engine {
public:
    void configure(QSqlDatabase& database, const QString& path, int busyMs) const override;
    void prepareOpened(QSqlDatabase& database, const QString& path) const override;
    std::optional<std::vector<std::int64_t>>
    columnValues(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
                 const QVariantList& positional, int column, int limit,
                 std::size_t expected) const override;
    std::optional<std::vector<std::vector<QVariant>>>
    allRows(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
            const QVariantList& positional) const override;
    QSqlQuery run(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
                  const QVariantList& positional, bool* ok) const override;
    void closing(QSqlDatabase& database) const override;
    void beginWrite(QSqlDatabase& database) const override;
    void beginRowWrite(QSqlDatabase& database, const QString& table, const QString& keyColumn,
                       qint64 key) const override;
    void beginAddingWrite(QSqlDatabase& database) const override;
    void commitWrite(QSqlDatabase& database) const override;
    void rollbackWrite(QSqlDatabase& database) const override;
    bool guardsStatements() const override;
    void guardStatement(QSqlDatabase& database) const override;
    void undoStatement(QSqlDatabase& database) const override;
    void copyLogBack(QSqlDatabase& database) const override;
    QString firstRows(const QString& sql, int rows) const override;
    QString lockRowStatement(const QString& table, const QString& keyColumn) const override;
    std::pair<QString, int> oneColumn(const QString& sql, const QString& name,
                                      int column) const override;
    int resultKeyColumn(QSqlDatabase& database, const QString& sql, QSqlQuery& open) const override;
    int schemaObjectCount(QSqlDatabase& database, const QStringList& names) const override;
    std::unique_ptr<ChangeWatch::Log> changeLog(QSqlDatabase& database) const override;
};

namespace {

// The key of the advisory lock every write transaction of the program takes: the
// server's counterpart of the file engine's write lock.
constexpr qlonglong kWriteLock = 0x4B75747570686EL;
// Held by the writes that only add rows (beginAddingWrite), one at a time.
constexpr qlonglong kAddingLock = kWriteLock + 1;

// A value in libpq's key=value words.
QString conninfoValue(const QString& value) {
    if (!value.isEmpty() && !value.contains(QRegularExpression(QStringLiteral(R"([\s'\\])"))))
        return value;
    QString text = value;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool isUri(const QString& conninfo) {
    return conninfo.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           conninfo.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

[[noreturn]] void refusePassword() {
    throw Error(QStringLiteral("Bağlantı bilgisinde parola var. Parola yalnızca kullanıcının "
                               "~/.pgpass dosyasına yazılır; bağlantı bilgisinden çıkarın."));
}

// The savepoint a write transaction's statements are taken back to when they fail.
const QString kStatementMark = QStringLiteral("kutuphane_komut");

} // namespace

QString unreachable() {
    return QStringLiteral("Veritabanı sunucusuna ulaşılamıyor. Sunucunun çalıştığını ve bu "
                          "bilgisayarın ağ bağlantısını denetleyip yeniden deneyin.");
}

void Motor::configure(QSqlDatabase& database, const QString& conninfo, int busyMs) const {
    QStringList options;
    bool timeoutGiven = false;
    const QString text = conninfo.trimmed();
    if (isUri(text)) {
        // A socket folder as host is written encoded (%2Fvar%2Frun%2Fpostgresql), which
        // QUrl takes for no host name at all: it is read here and a name put in its place.
        QString folder;
        QString plain = text;
        const QRegularExpressionMatch socket =
            QRegularExpression(QStringLiteral(R"(^(\w+://(?:[^@/?#]*@)?)(%2F[^:/?#]*)(.*)$)"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(text);
        if (socket.hasMatch()) {
            folder = QUrl::fromPercentEncoding(socket.captured(2).toUtf8());
            plain = socket.captured(1) + QStringLiteral("localhost") + socket.captured(3);
        }
        const QUrl url(plain, QUrl::StrictMode);
        if (!url.isValid())
            throw Error(QStringLiteral("Veritabanı bağlantı bilgisi okunamadı: %1 (%2)")
                            .arg(url.toString(QUrl::RemovePassword), url.errorString()));
        if (!url.password().isEmpty())
            refusePassword();
        database.setHostName(folder.isEmpty() ? url.host(QUrl::FullyDecoded) : folder);
        if (url.port() > 0)
            database.setPort(url.port());
        database.setUserName(url.userName(QUrl::FullyDecoded));
        QString name = url.path(QUrl::FullyDecoded);
        if (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        database.setDatabaseName(name);
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("host"))
                database.setHostName(value);
            else if (key == QLatin1String("port"))
                database.setPort(value.toInt());
            else if (key == QLatin1String("dbname"))
                database.setDatabaseName(value);
            else if (key == QLatin1String("user"))
                database.setUserName(value);
            else if (key == QLatin1String("password"))
                refusePassword();
            else
                options << key + QLatin1Char('=') + conninfoValue(value);
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
        }
    } else {
        // key=value words as libpq takes them, most often service=NAME.
        if (text.contains(QRegularExpression(QStringLiteral(R"((^|\s)password\s*=)"))))
            refusePassword();
        options << text;
        timeoutGiven = text.contains(QLatin1String("connect_timeout"));
    }
    // A server that does not answer is said so after a while, not waited for forever.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=10");
    options << QStringLiteral("application_name=kutuphane");
    // Another desk's locks are waited for as long as another copy's write on a file
    // would be (0 would wait forever there). Times go to the server as UTC; we store
    // date texts only.
    options
        << QStringLiteral("options='-c lock_timeout=%1 -c TimeZone=UTC'").arg(std::max(busyMs, 1));
    // The driver joins the options with spaces in place of the semicolons.
    database.setConnectOptions(options.join(QLatin1Char(';')));
}

QString displayName(const QString& conninfo) {
    const QString text = conninfo.trimmed();
    if (isUri(text))
        return QUrl(text).toString(QUrl::RemovePassword);
    QString shown = text;
    shown.replace(QRegularExpression(QStringLiteral(R"(password\s*=\s*('(\\.|[^'])*'|\S*))")),
                  QString());
    return shown.simplified();
}

void Motor::prepareOpened(QSqlDatabase& database, const QString&) const {
    // An open connection may still be refused its first statement (a database being
    // shut down, a user without rights to connect to it).
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("SELECT 1")) || !q.next())
        throw Error(describe(q.lastError()));
}

namespace {

// libpq's own connection under the driver's, when the driver exposes it.
PGconn* nativeConnection(const QSqlDriver* driver) {
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

PGconn* nativeConnection(const QSqlDatabase& database) {
    return nativeConnection(database.driver());
}

// Lets go of the rest of a result still coming, as the driver does before its next
// statement; the connection is then idle, in a transaction or not. A result still
// being read by its query is cut short by this, as by any other statement.
void settle(PGconn* connection) {
    while (connection && PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
        PGresult* rest = PQgetResult(connection);
        if (!rest)
            break;
        PQclear(rest);
    }
}

// A column of whole numbers read in one go through libpq: the driver hands rows over one
// at a time, which for a million keys costs seconds. Only for a statement without values
// or with whole numbers bound by position, on an idle connection outside any transaction (nothing
// of the driver's is pending, and a failure spoils nothing); otherwise, or on any failure, nothing,
// and the driver reads.
std::optional<std::vector<std::int64_t>> columnAtOnce(QSqlDatabase& database, const QString& sql,
                                                      const QVariantList& positional, int column,
                                                      int limit, std::size_t expected) {
    PGconn* connection = nativeConnection(database);
    settle(connection);
    if (!connection || PQstatus(connection) != CONNECTION_OK ||
        PQtransactionStatus(connection) != PQTRANS_IDLE)
        return std::nullopt;
    // Whole numbers bound by position (the next keys after one, say) go as text values
    // of the server's own numbered marks; anything else is left to the driver.
    QString text;
    std::vector<QByteArray> values;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c != QLatin1Char('?') || quoted) {
            text += c;
            continue;
        }
        const std::size_t at = values.size();
        if (at >= static_cast<std::size_t>(positional.size()))
            return std::nullopt;
        const QVariant& value = positional.at(static_cast<qsizetype>(at));
        const int type = value.isNull() ? QMetaType::UnknownType : value.typeId();
        if (type != QMetaType::Int && type != QMetaType::LongLong)
            return std::nullopt;
        values.push_back(QByteArray::number(value.toLongLong()));
        text += QLatin1Char('$') + QString::number(values.size());
    }
    if (values.size() != static_cast<std::size_t>(positional.size()))
        return std::nullopt;
    std::vector<const char*> pointers;
    for (const QByteArray& value : values)
        pointers.push_back(value.constData());
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(connection, text.toUtf8().constData(), static_cast<int>(values.size()),
                     nullptr, pointers.data(), nullptr, nullptr, 0),
        &PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK ||
        column >= PQnfields(result.get()))
        return std::nullopt;
    const Oid type = PQftype(result.get(), column);
    constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23;
    if (type != kInt2 && type != kInt4 && type != kInt8)
        return std::nullopt;
    int rows = PQntuples(result.get());
    if (limit > 0)
        rows = std::min(rows, limit);
    std::vector<std::int64_t> out;
    out.reserve(std::max<std::size_t>(static_cast<std::size_t>(rows), expected));
    for (int row = 0; row < rows; ++row) {
        if (PQgetisnull(result.get(), row, column))
            return std::nullopt;
        out.push_back(std::strtoll(PQgetvalue(result.get(), row, column), nullptr, 10));
    }
    return out;
}

} // namespace

std::optional<std::vector<std::int64_t>>
Motor::columnValues(QSqlDatabase& database, const QString& sql,
                    const QMap<QString, QVariant>& named, const QVariantList& positional,
                    int column, int limit, std::size_t expected) const {
    if (named.isEmpty())
        if (auto values = columnAtOnce(database, sql, positional, column, limit, expected))
            return values;
    QSqlQuery q = runStatement(database, sql, named, positional);
    std::vector<std::int64_t> out;
    out.reserve(std::min<std::size_t>(expected, std::size_t{1} << 22));
    while ((limit <= 0 || static_cast<int>(out.size()) < limit) && nextRow(q)) {
        const QVariant value = q.value(column);
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::LongLong:
            out.push_back(value.toLongLong());
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

namespace {

// A statement the driver has prepared on the server, kept for the next run of the same
// text: the driver prepares, runs and frees each statement in three round trips, and a
// kept one runs in one. Per connection, the most recently used ones only.
class StatementPool {
public:
    static constexpr std::size_t kKept = 64;

    std::optional<QSqlQuery> take(const QString& sql) {
        const auto it = bySql_.find(sql);
        if (it == bySql_.end())
            return std::nullopt;
        QSqlQuery q = std::move(it->second->second);
        order_.erase(it->second);
        bySql_.erase(it);
        return q;
    }
    void give(const QString& sql, QSqlQuery q) {
        if (bySql_.count(sql))
            return; // another of the same text is kept already; this one is freed
        order_.emplace_front(sql, std::move(q));
        bySql_.emplace(sql, order_.begin());
        if (order_.size() > kKept) {
            bySql_.erase(order_.back().first);
            order_.pop_back();
        }
    }
    void clear() {
        bySql_.clear();
        order_.clear();
    }

private:
    using Entry = std::pair<QString, QSqlQuery>;
    std::list<Entry> order_; // most recently given first
    std::unordered_map<QString, std::list<Entry>::iterator> bySql_;
};

// By the driver of each open connection; a driver that goes takes its pool with it, so a
// later connection never meets statements of an earlier one.
std::unordered_map<const QSqlDriver*, std::shared_ptr<StatementPool>>& pools() {
    // Never destroyed: a driver may go after the program's own statics, at exit.
    static auto* all = new std::unordered_map<const QSqlDriver*, std::shared_ptr<StatementPool>>;
    return *all;
}

std::shared_ptr<StatementPool> poolOf(const QSqlDriver* driver) {
    std::shared_ptr<StatementPool>& pool = pools()[driver];
    if (!pool) {
        pool = std::make_shared<StatementPool>();
        QObject::connect(driver, &QObject::destroyed, [driver] { pools().erase(driver); });
    }
    return pool;
}

// What the caller reads of a kept statement's result: every call goes to the driver's
// own query, which goes back to its connection's pool when the caller lets go of it.
class KeptResult final : public QSqlResult {
public:
    KeptResult(const QSqlDriver* driver, std::weak_ptr<StatementPool> pool, QString sql,
               QSqlQuery query, bool keep)
        : QSqlResult(driver), pool_(std::move(pool)), sql_(std::move(sql)),
          query_(std::move(query)), keep_(keep) {
        setForwardOnly(true);
        if (!keep_) {
            setLastError(query_.lastError());
            return;
        }
        setSelect(query_.isSelect());
        setActive(query_.isActive());
    }
    ~KeptResult() override {
        const std::shared_ptr<StatementPool> pool = pool_.lock();
        if (!keep_ || !pool)
            return;
        // Rows not read stay on their way until the next statement (or settle) lets
        // them go, as for any query the driver still holds.
        query_.finish();
        pool->give(sql_, std::move(query_));
    }

    QVariant handle() const override {
        return query_.result() ? query_.result()->handle() : QVariant();
    }

protected:
    QVariant data(int i) override { return query_.value(i); }
    bool isNull(int i) override { return query_.isNull(i); }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override {
        if (i == at() + 1)
            return fetchNext();
        return moved(query_.seek(i), i);
    }
    bool fetchNext() override { return moved(query_.next(), at() + 1); }
    bool fetchFirst() override { return moved(query_.first(), 0); }
    bool fetchLast() override {
        const bool ok = query_.last();
        return moved(ok, query_.at());
    }
    int size() override { return query_.size(); }
    int numRowsAffected() override { return query_.numRowsAffected(); }
    QSqlRecord record() const override { return query_.record(); }
    QVariant lastInsertId() const override { return query_.lastInsertId(); }
    void detachFromResultSet() override { query_.finish(); }

private:
    bool moved(bool ok, int to) {
        if (ok) {
            setAt(to);
            return true;
        }
        setAt(QSql::AfterLastRow);
        if (query_.lastError().isValid()) {
            setLastError(query_.lastError());
            keep_ = false; // a result broken off (a lost server) is not trusted again
        }
        return false;
    }

    std::weak_ptr<StatementPool> pool_;
    QString sql_;
    mutable QSqlQuery query_;
    bool keep_;
};

} // namespace

QSqlQuery Motor::run(QSqlDatabase& database, const QString& sql,
                     const QMap<QString, QVariant>& named, const QVariantList& positional,
                     bool* ok) const {
    const std::shared_ptr<StatementPool> pool = poolOf(database.driver());
    std::optional<QSqlQuery> kept = pool->take(sql);
    QSqlQuery q = kept ? std::move(*kept) : QSqlQuery(database);
    bool done = true;
    if (!kept) {
        q.setForwardOnly(true);
        done = q.prepare(sql);
    }
    if (done)
        done = bindAndRun(q, named, positional);
    // A kept statement whose table has changed since (a column added by a later version
    // of the program) no longer gives the same columns: it is prepared again, where
    // the failure has spoiled no transaction.
    PGconn* connection = nativeConnection(database);
    const bool changed =
        !done && kept && connection && q.lastError().nativeErrorCode() == QLatin1String("0A000");
    // The failed statement's end, which the driver reads only with the next one, tells
    // whether a transaction was spoilt.
    if (changed)
        settle(connection);
    if (changed && PQtransactionStatus(connection) == PQTRANS_IDLE) {
        q = QSqlQuery(database);
        q.setForwardOnly(true);
        done = q.prepare(sql) && bindAndRun(q, named, positional);
    }
    *ok = done;
    // A failed statement is freed with its query, after the caller has undone it.
    return QSqlQuery(new KeptResult(database.driver(), pool, sql, std::move(q), done));
}

void Motor::closing(QSqlDatabase& database) const {
    const auto it = pools().find(database.driver());
    if (it != pools().end())
        it->second->clear();
}

namespace {

// BEGIN, then each lock statement with its one value, then the first statement's mark.
// Held to the end of the transaction: another desk's write waits at the locks, up to
// lock_timeout, before it reads anything it means to change.
void begin(QSqlDatabase& database, const std::vector<std::pair<QString, qlonglong>>& locks) {
    QSqlQuery start(database);
    if (!start.exec(QStringLiteral("BEGIN")))
        throw Error(describe(start.lastError()));
    QSqlError failure;
    {
        QSqlQuery failed; // freed after the rollback, which an aborted transaction needs
        for (const auto& [sql, value] : locks) {
            bool ok = false;
            QSqlQuery lock = motor().run(database, sql, {}, {value}, &ok);
            if (ok)
                continue;
            failure = lock.lastError();
            failed = std::move(lock);
            break;
        }
        if (!failure.isValid()) {
            QSqlQuery mark(database);
            if (mark.exec(QStringLiteral("SAVEPOINT ") + kStatementMark))
                return;
            failure = mark.lastError();
        }
        // Before the statements are freed, which an aborted transaction would refuse.
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
    }
    throw Error(describe(failure));
}

} // namespace

void Motor::beginWrite(QSqlDatabase& database) const {
    // One desk writes at a time, as on a file.
    begin(database, {{QStringLiteral("SELECT pg_advisory_xact_lock(?)"), kWriteLock}});
}

void Motor::beginRowWrite(QSqlDatabase& database, const QString& table, const QString& keyColumn,
                          qint64 key) const {
    // Shared among row writes, so they wait only for one another's rows; a plain write
    // transaction takes the same lock whole and waits for all of them.
    begin(database, {{QStringLiteral("SELECT pg_advisory_xact_lock_shared(?)"), kWriteLock},
                     {QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? FOR UPDATE")
                          .arg(quoteName(table), quoteName(keyColumn)),
                      key}});
}

void Motor::beginAddingWrite(QSqlDatabase& database) const {
    // The rows it adds are no row a loan or a return locks or reads, so it shares the
    // write lock with them; a lock of its own keeps two such writes apart, each working
    // out against what the other has not yet written.
    begin(database, {{QStringLiteral("SELECT pg_advisory_xact_lock(?)"), kAddingLock},
                     {QStringLiteral("SELECT pg_advisory_xact_lock_shared(?)"), kWriteLock}});
}

void Motor::guardStatement(QSqlDatabase& database) const {
    // One round trip: the mark moves past what the statements before have done. Fails
    // when the transaction is already aborted (an unguarded statement failed) or the
    // server is gone.
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("RELEASE SAVEPOINT %1; SAVEPOINT %1").arg(kStatementMark)))
        throw Error(describe(q.lastError()));
}

void Motor::undoStatement(QSqlDatabase& database) const {
    // The mark stays, for the next statement. On a lost server there is nothing to undo,
    // and the statement's own error is the one told.
    QSqlQuery(database).exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kStatementMark);
}

void Motor::commitWrite(QSqlDatabase& database) const {
    // After a failed statement the server takes COMMIT for ROLLBACK without an error:
    // a transaction it has aborted is found out first. The client library knows it from
    // the server's last answer, once the last result has been let go.
    PGconn* connection = nativeConnection(database);
    settle(connection);
    if (connection && PQstatus(connection) == CONNECTION_OK &&
        PQtransactionStatus(connection) == PQTRANS_INERROR)
        throw Error(describe(QSqlError(QStringLiteral("QPSQL: aborted"),
                                       QStringLiteral("current transaction is aborted"),
                                       QSqlError::TransactionError, QStringLiteral("25P02"))));
    if (!connection || PQtransactionStatus(connection) != PQTRANS_INTRANS) {
        QSqlQuery probe(database);
        if (!probe.exec(QStringLiteral("SELECT 1")))
            throw Error(describe(probe.lastError()));
    }
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("COMMIT")))
        throw Error(describe(q.lastError()));
}

void Motor::rollbackWrite(QSqlDatabase& database) const {
    // Also ends a transaction a failed statement aborted; on a lost connection the
    // server has rolled it back itself.
    QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
}

int Motor::resultKeyColumn(QSqlDatabase& database, const QString&, QSqlQuery& open) const {
    // Where each result column comes from is in the result's own description.
    const QVariant handle = open.result() ? open.result()->handle() : QVariant();
    // The driver names libpq's type by its struct (pg_result*), older ones by the typedef.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_result*") != 0 &&
                              qstrcmp(handle.typeName(), "PGresult*") != 0))
        return -1;
    const PGresult* result = *static_cast<PGresult* const*>(handle.constData());
    if (!result)
        return -1;
    struct Origin {
        int column;
        Oid table;
        int attribute;
    };
    std::vector<Origin> origins;
    QStringList names;
    const int count = PQnfields(result);
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(PQfname(result, i)).toLower();
    for (int i = 0; i < count; ++i) {
        const Oid table = PQftable(result, i);
        // The result must name the column once, or a filter on it would be ambiguous.
        if (table != InvalidOid && PQftablecol(result, i) > 0 && names.count(names.at(i)) == 1)
            origins.push_back({i, table, PQftablecol(result, i)});
    }
    if (origins.empty())
        return -1;
    // The catalog is asked on this same connection, so the open result is let go first:
    // the driver drains a result it still streams only when the result is freed.
    open = QSqlQuery();
    QSqlQuery q(database);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM pg_index WHERE indrelid = ? AND indisprimary "
                                  "AND indnkeyatts = 1 AND indkey[0] = ?")))
        return -1;
    for (const Origin& origin : origins) {
        q.bindValue(0, static_cast<qlonglong>(origin.table));
        q.bindValue(1, origin.attribute);
        if (q.exec() && q.next())
            return origin.column;
    }
    return -1;
}

namespace {

// The triggers that note a table's added, removed and renumbered rows in satir_gunluk;
// the functions behind them know the key by the name `no`.
const char* const kNoteTriggers[] = {"_satir_ekle", "_satir_sil", "_satir_numara", "_satir_bosalt"};

// The server's notes of row changes, read against the snapshot of the last read. A
// note of another connection means the rows may differ; this connection's own notes are
// matched with what the caller knows it did.
struct ServerLog final : ChangeWatch::Log {
    QSqlDatabase database;
    std::uint64_t id = newWatchId();
    qlonglong session = 0; // the server's process for this connection; 0: not known
    std::unordered_map<QString, QString> checked; // per table: snapshot of the last check

    explicit ServerLog(QSqlDatabase& db) : database(db) {
        QSqlQuery q(database);
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
            session = q.value(0).toLongLong();
        // Housekeeping: notes older than a day go, and the newest transaction among them
        // is kept. Fails harmlessly where the notes are not there yet or cannot be
        // written now; another start does it then.
        q.exec(QStringLiteral(
            "WITH eski AS (DELETE FROM satir_gunluk WHERE zaman < now() - interval '1 day' "
            "RETURNING yazan) INSERT INTO satir_gunluk_budama (tek, yazan) SELECT true, "
            "max(yazan) FROM eski HAVING count(*) > 0 ON CONFLICT (tek) DO UPDATE SET yazan = "
            "greatest(satir_gunluk_budama.yazan, excluded.yazan)"));
    }

    // A mark is worth taking only between transactions: inside one, its own uncommitted
    // notes look seen to its snapshot and go with a rollback.
    bool idle() const {
        PGconn* connection = nativeConnection(database);
        settle(connection);
        return session != 0 && connection && PQstatus(connection) == CONNECTION_OK &&
               PQtransactionStatus(connection) == PQTRANS_IDLE;
    }

    bool follows(const QString& table, const QString& keyColumn) override {
        if (session == 0 || keyColumn.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
            return false;
        QStringList marks;
        QVariantList values{table.toLower()};
        for (const char* suffix : kNoteTriggers) {
            marks << QStringLiteral("CAST(? AS text)");
            values << table.toLower() + QLatin1String(suffix);
        }
        try {
            QSqlQuery q = runStatement(
                database,
                QStringLiteral("SELECT count(*) FROM pg_catalog.pg_trigger t "
                               "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relname = CAST(? AS "
                               "text) AND t.tgenabled <> 'D' AND t.tgname IN (%1)")
                    .arg(marks.join(QStringLiteral(", "))),
                {}, values);
            return nextRow(q) && q.value(0).toInt() == static_cast<int>(std::size(kNoteTriggers));
        } catch (const Error&) {
            return false;
        }
    }

    ChangeWatch::Mark mark(const QString&) override {
        ChangeWatch::Mark m;
        if (!idle())
            return m;
        QSqlQuery q(database);
        if (!q.exec(QStringLiteral("SELECT CAST(pg_current_snapshot() AS text)")) || !q.next())
            return m;
        m.snapshot = q.value(0).toString();
        m.watch = id;
        return m;
    }

    bool keysKept(const ChangeWatch::Mark& mark, const QString& table,
                  const std::vector<std::int64_t>& sortedKeys, std::size_t ownAdded,
                  ChangeWatch::Moves* moves, bool whole) override {
        if (mark.watch != id || mark.snapshot.isEmpty() || !idle())
            return false;
        // One statement, one snapshot: the notes the mark's snapshot could not see, a
        // pruning that went past it (notes the mark may have missed are gone), and this
        // statement's own snapshot, which becomes the mark if the keys can be kept.
        const QString sql = QStringLiteral(
            "WITH m AS (SELECT CAST(CAST(? AS text) AS pg_snapshot) AS s) "
            "SELECT 0, CAST(pg_current_snapshot() AS text), 0, '', 0, CAST(NULL AS bigint) "
            "UNION ALL SELECT 1, '', 0, 'b', 0, NULL FROM satir_gunluk_budama, m "
            "WHERE yazan >= pg_snapshot_xmin(m.s) "
            "UNION ALL SELECT 2, '', oturum, tur, adet, anahtar FROM satir_gunluk, m "
            "WHERE tablo = CAST(? AS text) AND yazan >= pg_snapshot_xmin(m.s) "
            "AND NOT pg_visible_in_snapshot(yazan, m.s)");
        QString now;
        std::size_t ownAdds = 0;
        std::unordered_set<std::int64_t> named;
        try {
            QSqlQuery q = runStatement(database, sql, {}, {mark.snapshot, table.toLower()});
            while (nextRow(q)) {
                const int kind = q.value(0).toInt();
                if (kind == 0) {
                    now = q.value(1).toString();
                    continue;
                }
                // A note of many rows, or two notes of one row (their order is not known),
                // cannot be followed: the keys are read again.
                if (kind != 2 || q.value(4).toLongLong() != 1 || q.value(5).isNull())
                    return false;
                const std::int64_t key = q.value(5).toLongLong();
                if (!named.insert(key).second)
                    return false;
                const bool own = q.value(2).toLongLong() == session;
                const bool known = std::binary_search(sortedKeys.begin(), sortedKeys.end(), key);
                const QString what = q.value(3).toString();
                if (what == QLatin1String("e") && known && own) {
                    ++ownAdds; // the caller's own, as it says
                } else if (what == QLatin1String("e") && !known && moves) {
                    moves->added.push_back(key);
                } else if (what == QLatin1String("s") && known && moves) {
                    moves->removed.push_back(key);
                } else if (what == QLatin1String("s") && !known && whole) {
                    // gone already from what the caller holds (its own delete)
                } else if (!(what == QLatin1String("n") && known && own)) {
                    return false;
                }
            }
        } catch (const Error&) {
            return false;
        }
        if (now.isEmpty() || ownAdds != ownAdded)
            return false;
        checked[table.toLower()] = now;
        return true;
    }

    void advance(ChangeWatch::Mark& mark, const QString& table) override {
        const auto it = checked.find(table.toLower());
        if (it != checked.end())
            mark.snapshot = it->second;
    }
};

} // namespace

std::unique_ptr<ChangeWatch::Log> Motor::changeLog(QSqlDatabase& database) const {
    return std::make_unique<ServerLog>(database);
}

namespace {
// The select without the semicolons that may close it; empty when it is no select.
QString plainSelect(const QString& sql) {
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    static const QRegularExpression select(QStringLiteral(R"(^select\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(text).hasMatch() ? text : QString();
}
} // namespace

QString Motor::firstRows(const QString& sql, int rows) const {
    const QString text = plainSelect(sql);
    if (text.isEmpty())
        return {};
    return QStringLiteral("SELECT * FROM (%1\n) AS ilk_satirlar LIMIT %2").arg(text).arg(rows);
}

std::pair<QString, int> oneColumnAlone(const QString& sql, const QString& name) {
    const QString text = plainSelect(sql);
    if (text.isEmpty())
        return {sql, -1};
    return {QStringLiteral("SELECT %1 FROM (%2\n) AS tek_sutun").arg(quoteName(name), text), 0};
}

bool isOwnError(const QSqlError& error) {
    return error.driverText().startsWith(QLatin1String("QPSQL")) ||
           error.nativeErrorCode().size() == 5;
}

QString describe(const QSqlError& error) {
    using hata::Tur;
    const QString code = error.nativeErrorCode();
    const QString engine = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The server's first line, without its severity word; the driver adds the rest.
    QString first = engine.section(QLatin1Char('\n'), 0, 0).trimmed();
    first.remove(QRegularExpression(QStringLiteral(R"(^\p{Lu}+:\s+)")));
    if (first.isEmpty())
        first = error.driverText();
    const QString tail = QStringLiteral(" (%1)").arg(first);
    auto capture = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(engine).captured(1);
    };
    // The first quoted name, which the server's messages in any language keep.
    const QString quoted = capture(R"rx("([^"]+)")rx");

    if (code == QLatin1String("42P01"))
        return hata::metin(Tur::TabloYok, quoted, first);
    if (code == QLatin1String("42703")) {
        const QString name = quoted.isEmpty() ? capture(R"(column (\S+))") : quoted;
        return hata::metin(Tur::AlanYok, name, first);
    }
    if (code == QLatin1String("23505")) {
        // The detail line names the key's columns: Key (kart)=(...) already exists.
        QString name = capture(R"(\(([^)]+)\)=\()");
        if (name.isEmpty())
            name = quoted;
        return hata::metin(Tur::Tekrar, name, first);
    }
    if (code == QLatin1String("23502")) {
        // null value in column "ad" of relation "kitap": named as the file engine does.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"rx("([^"]+)"[^"]*"([^"]+)")rx")).match(engine);
        const QString name =
            m.hasMatch() ? m.captured(2) + QLatin1Char('.') + m.captured(1) : quoted;
        return hata::metin(Tur::Bos, name, first);
    }
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
        code == QLatin1String("40001"))
        return hata::metin(Tur::Mesgul, {}, first);
    if ((code == QLatin1String("22P02") || code == QLatin1String("22003")) &&
        engine.contains(QRegularExpression(QStringLiteral(R"(\b(integer|bigint|smallint)\b)"))))
        return hata::metin(Tur::TamSayi, {}, first);
    // A value typed as text for a number column: column "kategori" is of type integer
    // but expression is of type text.
    if (code == QLatin1String("42804") &&
        engine.contains(QRegularExpression(QStringLiteral(R"(\b(integer|bigint|smallint)\b)"))))
        return hata::metin(quoted.isEmpty() ? Tur::TamSayi : Tur::TamSayiAlani, quoted, first);
    if (code == QLatin1String("25P02"))
        return QStringLiteral("Yazma işlemindeki bir komut başarısız olduğu için işlem "
                              "kaydedilemez; işlem geri alınıyor.") +
               tail;
    if (code == QLatin1String("53100"))
        return QStringLiteral("Veritabanı sunucusunun diski dolu. Kayıt yapılmadı; sunucuda yer "
                              "açılınca yeniden deneyin.") +
               tail;
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return unreachable() + tail;
    if (code.isEmpty() && error.driverText().contains(QLatin1String("Unable to connect")) &&
        engine.contains(QRegularExpression(QStringLiteral(R"(FATAL|ÖLÜMCÜL)"))))
        // The server answered and turned the connection down.
        return QStringLiteral("Veritabanı sunucusu bağlantıyı kabul etmedi; kullanıcı adını, "
                              "parolayı (~/.pgpass) ve veritabanı adını denetleyin.") +
               tail;
    // Without a state code the server gave no answer at all, and the client library
    // says why; an error of the driver alone (a result it dropped because another
    // statement ran meanwhile) is no lost server.
    if (code.isEmpty() && !error.databaseText().trimmed().isEmpty())
        return unreachable() + tail;
    return hata::metin(Tur::Genel, {}, first);
}

int Motor::schemaObjectCount(QSqlDatabase& database, const QStringList& names) const {
    if (names.isEmpty())
        return 0;
    QStringList marks;
    QVariantList values;
    for (const QString& name : names) {
        marks << QStringLiteral("CAST(? AS text)");
        values << name.toLower();
    }
    const QString in = marks.join(QStringLiteral(", "));
    // Unquoted names are kept in lower case by the server.
    const QString sql =
        QStringLiteral("SELECT (SELECT count(*) FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'i', 'v') "
                       "AND lower(c.relname) IN (%1)) + "
                       "(SELECT count(*) FROM pg_catalog.pg_trigger t "
                       "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND NOT t.tgisinternal "
                       "AND lower(t.tgname) IN (%1))")
            .arg(in);
    QSqlQuery q = runStatement(database, sql, {}, values + values);
    if (!nextRow(q))
        return 0;
    return q.value(0).toInt();
}

// What this engine does with the interface's operations that are a file's concern.
// The driver's own reading is the only way on the server.
std::optional<std::vector<std::vector<QVariant>>> Motor::allRows(QSqlDatabase&, const QString&,
                                                                 const QMap<QString, QVariant>&,
                                                                 const QVariantList&) const {
    return std::nullopt;
}

// The server keeps its own log.
void Motor::copyLogBack(QSqlDatabase&) const {}

// A failed statement aborts the whole transaction.
bool Motor::guardsStatements() const {
    return true;
}

QString Motor::lockRowStatement(const QString& table, const QString& keyColumn) const {
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? FOR UPDATE")
        .arg(quoteName(table), quoteName(keyColumn));
}

std::pair<QString, int> Motor::oneColumn(const QString& sql, const QString& name,
                                         int column) const {
    auto alone = oneColumnAlone(sql, name);
    if (alone.second >= 0)
        return alone;
    return {sql, column};
}

const Engine& motor() {
    static const Motor m;
    return m;
}

} // namespace db::engine::pg

namespace db::engine {

QString serverLogPoint(const QString& table, bool since) {
    const QString t = quoteName(table);
    if (!since)
        return QStringLiteral(
                   "SELECT (SELECT max(id) FROM %1), CAST(pg_current_snapshot() AS text)")
            .arg(t);
    // An entry at or past the old snapshot's oldest running transaction may have been
    // invisible to it; among the removed ones only the newest writer is known.
    return QStringLiteral(
               "WITH m AS (SELECT CAST(CAST(? AS text) AS pg_snapshot) AS s) "
               "SELECT (SELECT max(id) FROM %1), CAST(pg_current_snapshot() AS text), "
               "EXISTS (SELECT 1 FROM %1 AS g WHERE g.yazan >= pg_snapshot_xmin(m.s) "
               "AND NOT pg_visible_in_snapshot(g.yazan, m.s)), "
               "EXISTS (SELECT 1 FROM %2 AS b WHERE b.yazan >= pg_snapshot_xmin(m.s)) FROM m")
        .arg(t, quoteName(table + QLatin1String("_budama")));
}

std::pair<QString, QVariantList> serverLogBetween(const QString& from, const QString& to) {
    return {QStringLiteral("yazan >= pg_snapshot_xmin(CAST(CAST(? AS text) AS pg_snapshot)) "
                           "AND NOT pg_visible_in_snapshot(yazan, CAST(CAST(? AS text) AS "
                           "pg_snapshot)) AND pg_visible_in_snapshot(yazan, CAST(CAST(? AS text) "
                           "AS pg_snapshot))"),
            {from, from, to}};
}

QString serverLogTrim(const QString& table) {
    const QString budama = quoteName(table + QLatin1String("_budama"));
    // Only entries whose writer ended before every transaction still running: a read
    // after this one has seen them all, so the note holds back only the reads before it.
    return QStringLiteral("WITH eski AS (DELETE FROM %1 WHERE id <= ? AND yazan < "
                          "pg_snapshot_xmin(pg_current_snapshot()) RETURNING yazan) "
                          "INSERT INTO %2 (tek, yazan) SELECT true, max(yazan) FROM eski "
                          "HAVING count(*) > 0 ON CONFLICT (tek) DO UPDATE SET yazan = "
                          "greatest(%2.yazan, excluded.yazan)")
        .arg(quoteName(table), budama);
}

} // namespace db::engine
