// SQLite specifics: connect options, row locators, and the engine's messages.
#include "platform/db/engine.h"
#include "platform/db/error.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <sqlite3.h>

namespace db::engine {

QString driverName() {
    return QStringLiteral("QSQLITE");
}

// Fills in the name and options only; the caller opens the connection afterwards, as Snapshot's
// constructor does.
void configure(QSqlDatabase& database, const QString& path, bool readOnly) {
    // As a URI the file can be opened without the engine's habit of creating it.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    database.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // Another running copy may hold the file for a moment: wait instead of failing.
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
}

// SQLite opens lazily and reads the file only when a statement needs it, so a file that is no
// database is found out by this first query, not by the open.
void checkOpened(QSqlDatabase& database, const QString& path) {
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw Error(QStringLiteral("Veritabanı dosyası açılamadı: %1 (%2)")
                        .arg(path, q.lastError().text()));
    // Snapshots held by open tables keep the write-ahead log from being reused; once
    // they are released, a log grown past this size is cut back.
    q.exec(QStringLiteral("PRAGMA journal_size_limit = 67108864"));
}

QString rowLocator() {
    return QStringLiteral("rowid");
}

// Steps SQLite's own statement where the driver exposes its handle, which spares a QVariant per
// row; both ways give the rowids in ascending order.
std::vector<std::int64_t> tableLocators(QSqlDatabase& database, const QString& table) {
    QVariant handle = database.driver()->handle();
    sqlite3* raw = nullptr;
    // The variant stores the pointer itself, so constData is the address of a pointer and needs
    // one more dereference; the type name is compared first because the cast checks nothing.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        raw = *static_cast<sqlite3* const*>(handle.constData());
    std::vector<std::int64_t> out;
    if (!raw) {
        // No native handle: the portable, slower path.
        QSqlQuery q(database);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoteName(table))))
            throw Error(describe(q.lastError()));
        while (q.next())
            out.push_back(q.value(0).toLongLong());
        return out;
    }
    // The largest rowid bounds the row count and costs one step down the tree; growing
    // the vector a million times over costs more than the read itself.
    {
        // Only a hint for reserve: an empty table gives NULL, read as 0, and the cap of 4194304
        // entries (32 MiB) keeps one huge rowid in a small table from claiming needless memory.
        QSqlQuery q(database);
        if (q.exec(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteName(table))) && q.next())
            out.reserve(static_cast<std::size_t>(
                std::clamp<qint64>(q.value(0).toLongLong(), 0, qint64{1} << 22)));
    }
    const QByteArray sql =
        QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoteName(table)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(raw));
        throw Error(describe(QSqlError(text, text, QSqlError::StatementError)));
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(raw));
        throw Error(describe(QSqlError(text, text, QSqlError::StatementError)));
    }
    return out;
}

// Tries the patterns in order and the first match decides; has leaves its match in m, from which
// the branch takes the table or field name. UNIQUE constraint failed: uye.kart, for instance,
// yields uye.kart, and the engine's own text follows in brackets.
QString describe(const QSqlError& error) {
    const QString engine = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString tail = QStringLiteral(" (%1)").arg(engine);
    QRegularExpressionMatch m;
    auto has = [&](const char* pattern) {
        m = QRegularExpression(QLatin1String(pattern)).match(engine);
        return m.hasMatch();
    };
    if (has(R"(no such table: ([\w.]+))"))
        return QStringLiteral("Tablo bulunamadı: %1.").arg(m.captured(1)) + tail;
    if (has(R"(no such column: ([\w.]+))"))
        return QStringLiteral("Alan bulunamadı: %1.").arg(m.captured(1)) + tail;
    if (has(R"(cannot store \w+ value in (?:INTEGER|INT) column ([\w.]+))"))
        return QStringLiteral("%1 alanına yalnızca tam sayı girilebilir.").arg(m.captured(1)) +
               tail;
    if (has(R"((?:UNIQUE|PRIMARY KEY) constraint failed: ([\w.]+))"))
        return QStringLiteral("%1 alanında bu değer başka bir kayıtta zaten var; aynı değer iki "
                              "kez kullanılamaz.")
                   .arg(m.captured(1)) +
               tail;
    if (has(R"(NOT NULL constraint failed: ([\w.]+))"))
        return QStringLiteral("%1 alanı boş bırakılamaz.").arg(m.captured(1)) + tail;
    if (has(R"(database is locked|database table is locked|busy)"))
        return QStringLiteral("Veritabanı şu anda başka bir kullanıcı tarafından kullanılıyor; "
                              "lütfen biraz sonra yeniden deneyin.") +
               tail;
    if (has(R"(file is not a database|unable to open|disk I/O error|readonly)"))
        return QStringLiteral("Veritabanı dosyası okunamıyor ya da yazılamıyor.") + tail;
    return QStringLiteral("Veritabanı hatası.") + tail;
}

void createDatabase(const QString& path, const QString& script) {
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    // SQLITE_OPEN_EXCLUSIVE is not honoured for main databases; the caller checks.
    int rc = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // Copies the message before closing, since the text belongs to the connection. A failed open
    // usually still hands back a handle to close; if it is null, the fallback text is used.
    auto fail = [&](const QString& what) {
        const QString text = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : what;
        sqlite3_close(raw);
        throw Error(describe(QSqlError(text, text, QSqlError::StatementError)));
    };
    if (rc != SQLITE_OK)
        fail(QStringLiteral("open"));
    // Several running copies share the file: readers then never block a writer.
    const QByteArray sql = "PRAGMA journal_mode=WAL;\n" + script.toUtf8();
    // The journal mode goes ahead of the script because SQLite cannot switch to WAL inside a
    // transaction; the file remembers the mode for later connections.
    if (sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("exec"));
    sqlite3_close(raw);
}

BulkFill::BulkFill(QSqlDatabase& database) : database_(database) {
    QSqlQuery q(database_);
    if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next())
        oldSize_ = q.value(0);
    // A negative cache_size counts KiB instead of pages: 262144 KiB is 256 MiB. The setting holds
    // for this connection only, and the destructor puts the old one back if it could be read.
    q.exec(QStringLiteral("PRAGMA cache_size = -262144"));
}

BulkFill::~BulkFill() {
    if (oldSize_.isValid())
        QSqlQuery(database_).exec(
            QStringLiteral("PRAGMA cache_size = %1").arg(oldSize_.toLongLong()));
}

namespace {
QString nextSnapshotName() {
    // Qt replaces a connection when another is added under the same name, so each snapshot needs
    // its own; the atomic step keeps two threads from drawing the same number.
    static QAtomicInt counter;
    return QStringLiteral("anlik-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

Snapshot::Snapshot(const QString& path) : name_(nextSnapshotName()) {
    QString message;
    {
        // This handle must be gone before removeDatabase below, or Qt finds the connection still
        // in use; hence the inner block.
        QSqlDatabase database = QSqlDatabase::addDatabase(driverName(), name_);
        configure(database, path, true);
        if (!database.open())
            message = describe(database.lastError());
    }
    if (message.isEmpty()) {
        try {
            begin();
            return;
        } catch (const Error& e) {
            message = e.message();
        }
    }
    // A constructor that throws gets no destructor call, so the failed connection is removed here.
    QSqlDatabase::removeDatabase(name_);
    throw Error(message);
}

Snapshot::~Snapshot() {
    {
        QSqlDatabase database = QSqlDatabase::database(name_, false);
        QSqlQuery(database).exec(QStringLiteral("COMMIT"));
        database.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Snapshot::database() const {
    return QSqlDatabase::database(name_, false);
}

// A read transaction takes its view of the file at its first read.
void Snapshot::begin() {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("BEGIN")) ||
        !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw Error(describe(q.lastError()));
    q.finish();
}

void Snapshot::Renew() {
    // A COMMIT that failed shows up in begin, because SQLite refuses BEGIN inside a transaction.
    QSqlQuery(database()).exec(QStringLiteral("COMMIT"));
    begin();
}

// Takes one bare name: a"b becomes "a""b", while main.uye would be quoted as a single name with a
// dot in it.
QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace db::engine
