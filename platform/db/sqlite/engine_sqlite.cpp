// SQLite specifics: connect options and the journal mode, fast reads of a result's keys,
// the engine's messages, bulk fills and the online backup.
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/engine_parts.h"
#include "platform/db/error.h"
#include "platform/db/hata_metinleri.h"
#include "platform/db/sqlite/dosya.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace db::engine {

QString driverName() {
    return QStringLiteral("QSQLITE");
}

namespace {
// Null on a connection of another engine: what needs the handle then does nothing.
sqlite3* nativeHandle(const QSqlDatabase& database) {
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

} // namespace

namespace sqlite {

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

void Motor::configure(QSqlDatabase& database, const QString& path, int busyMs) const {
    // As a URI the file can be opened without the engine's habit of creating it.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    database.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // Another running copy may hold the file for a moment: wait instead of failing.
    database.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(busyMs, 0)));
}

namespace {

[[noreturn]] void failNative(sqlite3* raw, sqlite3_stmt* stmt) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(raw));
    sqlite3_finalize(stmt);
    throw Error(describe(QSqlError(text, text, QSqlError::StatementError)));
}

int bindNative(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(),
                                   static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

QString singleValue(QSqlDatabase& database, const QString& sql) {
    QSqlQuery q(database);
    if (!q.exec(sql) || !q.next())
        throw Error(describe(q.lastError()));
    return q.value(0).toString();
}

} // namespace

void Motor::prepareOpened(QSqlDatabase& database, const QString& path) const {
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw Error(QStringLiteral("Veritabanı dosyası açılamadı: %1 (%2)")
                        .arg(path, q.lastError().text()));
    q.finish();
    // In the old journal mode a reader keeps every writer out, and a writer every
    // reader; the write-ahead log lets the copies of the program work side by side.
    if (singleValue(database, QStringLiteral("PRAGMA journal_mode")).toLower() !=
        QLatin1String("wal")) {
        QString mode;
        QString reason;
        try {
            mode = singleValue(database, QStringLiteral("PRAGMA journal_mode = WAL"));
        } catch (const Error& e) {
            reason = e.message();
        }
        if (mode.toLower() != QLatin1String("wal"))
            throw Error(
                QStringLiteral(
                    "%1 ortak kullanıma uygun günlük kipine (WAL) geçirilemedi%2. Dosyayı "
                    "açık tutan bütün programları kapatıp yeniden deneyin ya da dosyayı bir "
                    "kez şu komutla dönüştürün: sqlite3 %1 \"PRAGMA journal_mode=WAL\"")
                    .arg(QFileInfo(path).fileName(),
                         reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
    // The engine copies the log back into the file whenever it has grown by a thousand
    // pages; the connection copies the rest once the program is idle again (see
    // Connection), so the file alone is never far behind. A log grown past this size
    // is cut back once copied.
    q.exec(QStringLiteral("PRAGMA journal_size_limit = 67108864"));
}

namespace {
// The statement prepared with its values bound; an Error when it cannot be.
sqlite3_stmt* prepareBound(sqlite3* raw, const QString& sql, const QMap<QString, QVariant>& named,
                           const QVariantList& positional) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) !=
        SQLITE_OK)
        failNative(raw, stmt);
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QString key =
            it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        const int index = sqlite3_bind_parameter_index(stmt, key.toUtf8().constData());
        if (index > 0 && bindNative(stmt, index, it.value()) != SQLITE_OK)
            failNative(raw, stmt);
    }
    // Values by position fill the places left without a name, in order.
    int place = 1;
    const int places = sqlite3_bind_parameter_count(stmt);
    for (const QVariant& value : positional) {
        while (place <= places && sqlite3_bind_parameter_name(stmt, place))
            ++place;
        if (place > places || bindNative(stmt, place, value) != SQLITE_OK)
            failNative(raw, stmt);
        ++place;
    }
    return stmt;
}
} // namespace

std::optional<std::vector<std::vector<QVariant>>>
Motor::allRows(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
               const QVariantList& positional) const {
    sqlite3* raw = nativeHandle(database);
    if (!raw)
        return std::nullopt;
    sqlite3_stmt* stmt = prepareBound(raw, sql, named, positional);
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::vector<QVariant>> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QVariant> row(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            QVariant& v = row[static_cast<std::size_t>(c)];
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                v = QVariant::fromValue<qlonglong>(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                               sqlite3_column_bytes(stmt, c));
                break;
            case SQLITE_NULL:
                v = QVariant(QMetaType::fromType<QString>());
                break;
            default:
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c));
                break;
            }
        }
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        failNative(raw, stmt);
    sqlite3_finalize(stmt);
    return out;
}

std::optional<std::vector<std::int64_t>>
Motor::columnValues(QSqlDatabase& database, const QString& sql,
                    const QMap<QString, QVariant>& named, const QVariantList& positional,
                    int column, int limit, std::size_t expected) const {
    sqlite3* raw = nativeHandle(database);
    if (!raw)
        return std::nullopt;
    sqlite3_stmt* stmt = prepareBound(raw, sql, named, positional);
    std::vector<std::int64_t> out;
    // Growing the vector step by step over a million keys costs more than reading them.
    out.reserve(std::min<std::size_t>(expected, std::size_t{1} << 22));
    int rc = SQLITE_DONE;
    while ((limit <= 0 || static_cast<int>(out.size()) < limit) &&
           (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::int64_t value = sqlite3_column_int64(stmt, column);
        // A cell that is not a whole number reads as 0 (text of digits aside, which no
        // key of ours holds): only then is its type worth a look.
        if (value == 0 && sqlite3_column_type(stmt, column) != SQLITE_INTEGER) {
            sqlite3_finalize(stmt);
            return std::nullopt;
        }
        out.push_back(value);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failNative(raw, stmt);
    // Finalizing ends the read at once: nothing keeps the log from being copied back.
    sqlite3_finalize(stmt);
    return out;
}

void Motor::beginWrite(QSqlDatabase& database) const {
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw Error(describe(q.lastError()));
}

void Motor::commitWrite(QSqlDatabase& database) const {
    QSqlQuery q(database);
    if (!q.exec(QStringLiteral("COMMIT")))
        throw Error(describe(q.lastError()));
}

void Motor::rollbackWrite(QSqlDatabase& database) const {
    sqlite3* raw = nativeHandle(database);
    if (raw && !sqlite3_get_autocommit(raw))
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
}

void Motor::copyLogBack(QSqlDatabase& database) const {
    sqlite3* raw = nativeHandle(database);
    // Inside a transaction of this connection the log is not ours to copy yet. With
    // nothing left to copy this costs a look at the log's header.
    if (raw && sqlite3_get_autocommit(raw))
        sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int Motor::resultKeyColumn(QSqlDatabase& database, const QString& sql, QSqlQuery&) const {
    sqlite3* raw = nativeHandle(database);
    if (!raw)
        return -1;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return -1;
    }
    const int count = sqlite3_column_count(stmt);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i)).toLower();
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        // The result must name the column once, or a filter on it would be ambiguous.
        if (!table || !origin || names.count(names.at(i)) != 1)
            continue;
        const QSqlIndex key = database.primaryIndex(QString::fromUtf8(table));
        if (key.count() == 1 &&
            key.fieldName(0).compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0)
            found = i;
    }
    sqlite3_finalize(stmt);
    return found;
}

QString describe(const QSqlError& error) {
    using hata::Tur;
    const QString engine = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString tail = QStringLiteral(" (%1)").arg(engine);
    QRegularExpressionMatch m;
    auto has = [&](const char* pattern) {
        m = QRegularExpression(QLatin1String(pattern)).match(engine);
        return m.hasMatch();
    };
    if (has(R"(no such table: ([\w.]+))"))
        return hata::metin(Tur::TabloYok, m.captured(1), engine);
    if (has(R"(no such column: ([\w.]+))"))
        return hata::metin(Tur::AlanYok, m.captured(1), engine);
    if (has(R"(cannot store \w+ value in (?:INTEGER|INT) column ([\w.]+))"))
        return hata::metin(Tur::TamSayiAlani, m.captured(1), engine);
    // A row number given as text: the engine names no column.
    if (has(R"(datatype mismatch)"))
        return hata::metin(Tur::TamSayi, {}, engine);
    if (has(R"((?:UNIQUE|PRIMARY KEY) constraint failed: ([\w.]+))"))
        return hata::metin(Tur::Tekrar, m.captured(1), engine);
    if (has(R"(NOT NULL constraint failed: ([\w.]+))"))
        return hata::metin(Tur::Bos, m.captured(1), engine);
    if (has(R"(database is locked|database table is locked|busy)"))
        return hata::metin(Tur::Mesgul, {}, engine);
    if (has(R"(database or disk is full)"))
        return QStringLiteral("Veritabanı dosyasına yazılamadı: disk dolu. Kayıt yapılmadı; "
                              "diskte yer açıp yeniden deneyin.") +
               tail;
    if (has(R"(malformed|corrupt)"))
        return QStringLiteral("Veritabanı dosyası bozuk: içeriği tutarlı değil. Dosyaya daha "
                              "fazla yazılmadan onun bir yedeğini yerine koyun.") +
               tail;
    if (has(R"(file is not a database|unable to open|disk I/O error|readonly)"))
        return QStringLiteral("Veritabanı dosyası okunamıyor ya da yazılamıyor.") + tail;
    return hata::metin(Tur::Genel, {}, engine);
}

} // namespace sqlite

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A file of this engine begins with these bytes and a NUL.
constexpr char kSqliteMagic[] = "SQLite format 3";

} // namespace

void checkFile(const QString& path, const QStringList& tables) {
    using Kind = FileRefused::Kind;
    const QString shown = nativePath(path);
    // Opened for reading only. A file whose header asks for the shared log while no log
    // is beside it (nobody has it open) is read as it lies, so that reading makes no log
    // files beside it; with a log there, the log is read too, under the engine's locks.
    // (Whether the header asks for it is known only after reading it: a file that turns
    // out to be of that kind while a log is missing is opened again as it lies.)
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto openReadOnly = [&](bool asItLies, sqlite3** raw) {
        QUrl url = QUrl::fromLocalFile(absolute);
        url.setQuery(asItLies ? QStringLiteral("immutable=1") : QStringLiteral("mode=ro"));
        const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
        return sqlite3_open_v2(uri.constData(), raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                               nullptr);
    };
    // The first bytes are read through the engine's own handle of the file, never through
    // one of ours: closing any other handle of a file drops every lock this process holds
    // on it (another connection of the program may have it open and locked), and the
    // engine keeps its handles open until its locks are gone.
    const auto readHead = [&](sqlite3* raw, QByteArray* head, sqlite3_int64* size) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(raw, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
            !file || !file->pMethods)
            return false;
        if (file->pMethods->xFileSize(file, size) != SQLITE_OK)
            return false;
        head->resize(100);
        const int rc = file->pMethods->xRead(file, head->data(), 100, 0);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return false;
        head->resize(static_cast<qsizetype>(std::min<sqlite3_int64>(*size, 100)));
        return true;
    };
    sqlite3* raw = nullptr;
    int rc = openReadOnly(false, &raw);
    QByteArray head;
    sqlite3_int64 size = 0;
    if (rc != SQLITE_OK || !readHead(raw, &head, &size)) {
        const QString why =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(raw);
        throw FileRefused(
            Kind::Unreadable,
            QStringLiteral("%1 okunamadı (%2); dosyanın okuma iznini denetleyin.").arg(shown, why));
    }
    const auto refuse = [&raw](FileRefused refusal) {
        sqlite3_close(raw);
        raw = nullptr;
        return refusal;
    };
    if (size == 0)
        throw refuse(FileRefused(
            Kind::Empty,
            QStringLiteral("%1 boş bir dosya (0 bayt); bir veritabanı değil.").arg(shown)));
    // The other desktop database format of the same file name: its header names it.
    const QByteArray format = head.mid(4, 15);
    if (format == "Standard Jet DB" || format == "Standard ACE DB")
        throw refuse(FileRefused(Kind::Foreign,
                                 QStringLiteral("%1 bir Microsoft Access (Jet) veritabanı; bu "
                                                "program bu biçimdeki dosyaları açmaz, yalnızca "
                                                "kendi biçimindeki (SQLite) veritabanını açar.")
                                     .arg(shown)));
    if (!head.startsWith(QByteArray(kSqliteMagic, sizeof kSqliteMagic)))
        throw refuse(FileRefused(Kind::Foreign,
                                 QStringLiteral("%1 bir veritabanı dosyası değil: başında bir "
                                                "SQLite veritabanının başlığı yok (başka bir "
                                                "programın dosyası ya da baştan bozulmuş bir "
                                                "dosya).")
                                     .arg(shown)));
    const auto damaged = [&](const QString& engineText) {
        return FileRefused(Kind::Damaged,
                           QStringLiteral("%1 bozuk: bir SQLite veritabanının başlığı var ama "
                                          "içeriği tutarlı değil (dosya yarım kalmış ya da "
                                          "bozulmuş olabilir). (%2)")
                               .arg(shown, engineText));
    };
    if (head.size() < 100)
        throw refuse(damaged(QStringLiteral("dosya başlığından kısa: %1 bayt").arg(size)));

    const bool walHeader = head.at(18) == 2 && head.at(19) == 2;
    if (walHeader && !QFileInfo::exists(absolute + QStringLiteral("-wal"))) {
        sqlite3_close(raw);
        raw = nullptr;
        rc = openReadOnly(true, &raw);
    }
    QStringList names;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(raw, 5000);
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                                &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                names << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
    }
    const int extended = raw ? sqlite3_extended_errcode(raw) : rc;
    const QString engineText =
        raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(raw);
    if (rc != SQLITE_OK) {
        switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw damaged(engineText);
        case SQLITE_READONLY:
            // A write left unfinished by a program that stopped: only a connection that
            // may write can take it back, and the opening proper does so.
            if (extended == SQLITE_READONLY_ROLLBACK)
                return;
            break;
        default:
            break;
        }
        throw Error(describe(QSqlError(engineText, engineText, QSqlError::StatementError)));
    }

    if (tables.isEmpty())
        return;
    QStringList missing;
    for (const QString& table : tables)
        if (!names.contains(table, Qt::CaseInsensitive))
            missing << table;
    if (missing.isEmpty())
        return;
    if (missing.size() < tables.size())
        throw FileRefused(Kind::MissingTable,
                          QStringLiteral("Tablo bulunamadı: %1. %2 beklenen tabloların bir "
                                         "kısmını tutuyor, bir kısmı yok: dosya eksik ya da "
                                         "bozulmuş olabilir.")
                              .arg(missing.join(QStringLiteral(", ")), shown));
    if (names.isEmpty())
        throw FileRefused(
            Kind::NotOurs,
            QStringLiteral("%1 boş bir SQLite veritabanı: içinde hiç tablo yok.").arg(shown));
    names.sort();
    const int shownCount = 6;
    QString list = names.mid(0, shownCount).join(QStringLiteral(", "));
    if (names.size() > shownCount)
        list += QStringLiteral(" ve %1 tablo daha").arg(names.size() - shownCount);
    throw FileRefused(Kind::NotOurs,
                      QStringLiteral("%1 bir SQLite veritabanı ama beklenen tablolardan (%2) "
                                     "hiçbiri yok; başka bir programın veritabanı (tabloları: "
                                     "%3).")
                          .arg(shown, tables.join(QStringLiteral(", ")), list));
}

void createDatabase(const QString& path, const QString& script) {
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    // SQLITE_OPEN_EXCLUSIVE is not honoured for main databases; the caller checks.
    int rc = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    auto fail = [&](const QString& what) {
        const QString text = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : what;
        sqlite3_close(raw);
        throw Error(describe(QSqlError(text, text, QSqlError::StatementError)));
    };
    if (rc != SQLITE_OK)
        fail(QStringLiteral("open"));
    // Several running copies share the file: readers then never block a writer.
    const QByteArray sql = "PRAGMA journal_mode=WAL;\n" + script.toUtf8();
    if (sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("exec"));
    sqlite3_close(raw);
}

BulkFill::BulkFill(QSqlDatabase& database) : database_(database) {
    // Only this engine keeps its page cache per connection.
    if (database_.driverName() != driverName())
        return;
    QSqlQuery q(database_);
    if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next())
        oldSize_ = q.value(0);
    q.exec(QStringLiteral("PRAGMA cache_size = -262144"));
}

BulkFill::~BulkFill() {
    if (oldSize_.isValid())
        QSqlQuery(database_).exec(
            QStringLiteral("PRAGMA cache_size = %1").arg(oldSize_.toLongLong()));
}

namespace {

// What one connection's statements did to the rows of each table. The engine reports
// every added, changed and removed row of an ordinary table by its row number, which
// is the key where the key column stands for it; a changed key is reported under its
// new value. Whether another program has committed is the file's data version.
struct FileLog final : ChangeWatch::Log {
    struct Table {
        std::uint64_t comings = 0;         // rows added or removed, and forgotten changes
        std::vector<std::int64_t> changes; // rows changed, by their key after the change
    };
    QSqlDatabase database;
    sqlite3* raw = nullptr;
    std::uint64_t id = 0;
    std::unordered_map<std::string, Table> tables;

    explicit FileLog(QSqlDatabase& db) : database(db), raw(nativeHandle(db)), id(newWatchId()) {
        if (raw)
            sqlite3_update_hook(raw, &FileLog::hook, this);
    }
    ~FileLog() override {
        if (raw)
            sqlite3_update_hook(raw, nullptr, nullptr);
    }

    static std::string nameOf(const char* table) {
        std::string name(table ? table : "");
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }
    Table& of(const QString& table) { return tables[nameOf(table.toUtf8().constData())]; }

    static void hook(void* self, int op, const char*, const char* table, sqlite3_int64 row) {
        Table& t = static_cast<FileLog*>(self)->tables[nameOf(table)];
        if (op == SQLITE_UPDATE && t.changes.size() < kChangesKept) {
            t.changes.push_back(row);
            return;
        }
        // A long run of changes is not worth remembering one by one.
        if (op == SQLITE_UPDATE)
            t.changes.clear();
        ++t.comings;
    }
    static constexpr std::size_t kChangesKept = 4096;

    std::int64_t otherCommits() const {
        // Moves whenever another connection commits to the file, never for our own.
        sqlite3_stmt* stmt = nullptr;
        std::int64_t version = -1;
        if (sqlite3_prepare_v2(raw, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            version = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return version;
    }

    bool follows(const QString& table, const QString& keyColumn) override {
        if (!raw)
            return false;
        // The key stands for the row number only when it is the table's one primary key
        // column declared exactly INTEGER, without an index of its own (a table without
        // row numbers, or a key declared otherwise, keeps one).
        QSqlQuery q(database);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table))))
            return false;
        int keys = 0;
        bool integerKey = false;
        while (q.next()) {
            if (q.value(5).toInt() <= 0)
                continue;
            ++keys;
            integerKey =
                q.value(1).toString().compare(keyColumn, Qt::CaseInsensitive) == 0 &&
                q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
        if (keys != 1 || !integerKey)
            return false;
        if (!q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(table))))
            return false;
        while (q.next())
            if (q.value(3).toString() == QLatin1String("pk"))
                return false;
        return true;
    }

    ChangeWatch::Mark mark(const QString& table) override {
        ChangeWatch::Mark m;
        if (!raw)
            return m;
        m.otherCommits = otherCommits();
        if (m.otherCommits < 0)
            return m;
        const Table& t = of(table);
        m.watch = id;
        m.comings = t.comings;
        m.changes = t.changes.size();
        return m;
    }

    bool keysKept(const ChangeWatch::Mark& mark, const QString& table,
                  const std::vector<std::int64_t>& sortedKeys, std::size_t ownAdded,
                  ChangeWatch::Moves*, bool) override {
        if (!raw || mark.watch != id)
            return false;
        const Table& t = of(table);
        if (t.comings != mark.comings + ownAdded || t.changes.size() < mark.changes ||
            otherCommits() != mark.otherCommits)
            return false;
        return std::all_of(t.changes.begin() + static_cast<std::ptrdiff_t>(mark.changes),
                           t.changes.end(), [&](std::int64_t key) {
                               return std::binary_search(sortedKeys.begin(), sortedKeys.end(), key);
                           });
    }

    void advance(ChangeWatch::Mark& mark, const QString& table) override {
        // Other programs' commits stay counted from the first mark: one made since the
        // last look must still be found by the next.
        const Table& t = of(table);
        mark.comings = t.comings;
        mark.changes = t.changes.size();
    }
};

} // namespace

namespace sqlite {

std::unique_ptr<ChangeWatch::Log> Motor::changeLog(QSqlDatabase& database) const {
    return std::make_unique<FileLog>(database);
}

int Motor::schemaObjectCount(QSqlDatabase& database, const QStringList& names) const {
    if (names.isEmpty())
        return 0;
    QStringList marks;
    QVariantList values;
    for (const QString& name : names) {
        marks << QStringLiteral("?");
        values << name;
    }
    QSqlQuery q(database);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)")
                  .arg(marks.join(QStringLiteral(", "))));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec() || !q.next())
        throw Error(describe(q.lastError()));
    return q.value(0).toInt();
}

// What this engine does with the interface's operations that are a server's concern:
// nothing, or the plain form.
QSqlQuery Motor::run(QSqlDatabase& database, const QString& sql,
                     const QMap<QString, QVariant>& named, const QVariantList& positional,
                     bool* ok) const {
    QSqlQuery q(database);
    q.setForwardOnly(true);
    *ok = q.prepare(sql) && bindAndRun(q, named, positional);
    return q;
}

void Motor::closing(QSqlDatabase&) const {}

// The whole file is locked all the same.
void Motor::beginRowWrite(QSqlDatabase& database, const QString&, const QString&, qint64) const {
    beginWrite(database);
}

void Motor::beginAddingWrite(QSqlDatabase& database) const {
    beginWrite(database);
}

// A failed statement takes back only itself.
bool Motor::guardsStatements() const {
    return false;
}

void Motor::guardStatement(QSqlDatabase&) const {}

void Motor::undoStatement(QSqlDatabase&) const {}

// The engine computes only the rows asked for.
QString Motor::firstRows(const QString&, int) const {
    return {};
}

// The write transaction holds the whole file already: a plain read.
QString Motor::lockRowStatement(const QString& table, const QString& keyColumn) const {
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
        .arg(quoteName(table), quoteName(keyColumn));
}

std::pair<QString, int> Motor::oneColumn(const QString& sql, const QString&, int column) const {
    return {sql, column};
}

const Engine& motor() {
    static const Motor m;
    return m;
}

} // namespace sqlite

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {

// A new, empty file beside `target` under a name of its own, made here and only here;
// its path, or empty with errno set.
QString makePassingFile(const QString& target) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.yarim-%2")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// Gives `from` the name `to` unless something has that name already (then false with
// errno EEXIST).
bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second name refuses an existing one as well.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

void syncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void backup(const QString& source, const QString& target, const std::function<bool()>& stop) {
    // Absolute paths: a name that begins with "file:" is then never taken for a URI.
    const QString to = QFileInfo(target).absoluteFilePath();
    const QByteArray from = QFileInfo(source).absoluteFilePath().toUtf8();
    const auto present = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    const auto existing = [](const QString& path) {
        return QStringLiteral("%1 zaten var; yedek onun üzerine yazılmadı.").arg(path);
    };
    // A log or journal left beside the target would be taken into the copy as its own.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        if (present(to + QLatin1String(suffix)))
            throw Error(existing(to + QLatin1String(suffix)));
    }

    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    QString passing; // the copy until it is complete and checked
    bool stopped = false;
    const auto engineText = [](sqlite3* handle) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
        return describe(QSqlError(text, text, QSqlError::StatementError));
    };
    const auto fail = [&](const QString& message) {
        sqlite3_close(dst);
        sqlite3_close(src);
        if (!passing.isEmpty()) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(passing + QLatin1String(suffix));
        }
        throw Error(stopped ? QStringLiteral("Yedek alma durduruldu; yarım kalan kopya silindi, "
                                             "%1 oluşturulmadı.")
                                  .arg(to)
                            : message);
    };
    const auto checkStop = [&] {
        if (!stopped && stop && stop())
            stopped = true;
        if (stopped)
            fail(QString());
    };

    if (sqlite3_open_v2(from.constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Yedeklenecek veritabanı açılamadı: %1").arg(engineText(src)));
    // A running copy may be checkpointing the log: wait for it as the program does.
    sqlite3_busy_timeout(src, 5000);

    passing = makePassingFile(to);
    if (passing.isEmpty())
        fail(QStringLiteral("Yedek dosyası oluşturulamadı: %1 (%2)")
                 .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
    const QByteArray passingPath = passing.toUtf8();
    if (sqlite3_open_v2(passingPath.constData(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Yedek dosyası açılamadı: %1").arg(engineText(dst)));
    sqlite3_busy_timeout(dst, 5000);
    checkStop();

    // One read transaction on the source from the first page to the last, so the copy is
    // the file as it was at one moment, however many steps it takes; under the
    // write-ahead log the writers of the running copies go on meanwhile. The steps are
    // there to be stopped between.
    if (sqlite3_exec(src, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        fail(QStringLiteral("Yedeklenecek veritabanı okunamadı: %1").arg(engineText(src)));
    sqlite3_backup* copy = sqlite3_backup_init(dst, "main", src, "main");
    if (!copy)
        fail(QStringLiteral("Yedek alınamadı: %1").arg(engineText(dst)));
    constexpr int kPagesPerStep = 1024;
    int stepped;
    while ((stepped = sqlite3_backup_step(copy, kPagesPerStep)) == SQLITE_OK) {
        if (stop && stop()) {
            stopped = true;
            sqlite3_backup_finish(copy);
            fail(QString());
        }
    }
    if (sqlite3_backup_finish(copy) != SQLITE_OK || stepped != SQLITE_DONE)
        fail(QStringLiteral("Yedek alınamadı: %1").arg(engineText(dst)));
    sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(src);
    src = nullptr;
    checkStop();

    const auto rows = [&](const char* sql, QStringList& out) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(dst, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    };
    // The copy's header still asks for the write-ahead log, as the source's does; with a
    // rollback journal it is one self-contained file. Checked after that, in the form it
    // is left in.
    QStringList mode;
    if (!rows("PRAGMA journal_mode=DELETE", mode))
        fail(QStringLiteral("Yedek tek dosyaya çevrilemedi: %1").arg(engineText(dst)));
    if (mode != QStringList{QStringLiteral("delete")})
        fail(QStringLiteral("Yedek tek dosyaya çevrilemedi (günlük kipi: %1).")
                 .arg(mode.join(QStringLiteral(", "))));
    checkStop();
    // The check of a large file takes a while: it is stopped from within, too.
    struct Asked {
        const std::function<bool()>* stop;
        bool* stopped;
    } asked{&stop, &stopped};
    if (stop)
        sqlite3_progress_handler(
            dst, 100000,
            [](void* p) {
                auto* a = static_cast<Asked*>(p);
                if (!*a->stopped && (*a->stop)())
                    *a->stopped = true;
                return *a->stopped ? 1 : 0;
            },
            &asked);
    QStringList check;
    const bool checked = rows("PRAGMA integrity_check", check);
    sqlite3_progress_handler(dst, 0, nullptr, nullptr);
    checkStop();
    if (!checked)
        fail(QStringLiteral("Yedek denetlenemedi: %1").arg(engineText(dst)));
    if (check != QStringList{QStringLiteral("ok")})
        fail(QStringLiteral("Yedeğin denetiminde bozukluk bulundu: %1")
                 .arg(check.mid(0, 3).join(QStringLiteral("; "))));
    if (sqlite3_close(dst) != SQLITE_OK)
        fail(QStringLiteral("Yedek dosyası kapatılamadı: %1").arg(engineText(dst)));
    dst = nullptr;
    syncPath(passing, false);
    checkStop();
    // Only now does the copy get its name; a file that took the name meanwhile stays.
    if (!renameNoReplace(passing, to))
        fail(errno == EEXIST ? existing(to)
                             : QStringLiteral("Yedek dosyasına adı verilemedi: %1 (%2)")
                                   .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
    syncPath(QFileInfo(to).absolutePath(), true);
}

} // namespace db::engine
