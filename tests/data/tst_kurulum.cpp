// Making a new library file: what it holds, and that any failure, up front or part-way,
// leaves no file behind and an existing one untouched.
#include "data/kurulum.h"
#include "data/parola.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

QString rows(const QString& file, const QString& sql) {
    db::Connection c;
    c.Open(file);
    QSqlQuery q = db::runStatement(&c, sql);
    QStringList lines;
    while (db::nextRow(q)) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        lines << values.join(QLatin1Char('/'));
    }
    return lines.join(QLatin1Char(';'));
}

int count(const QString& file, const QString& table) {
    return rows(file, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// What a folder holds, hidden files too.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The message of the db::Error `action` throws and whether it was a refused existing file.
struct Failure {
    QString message;
    bool existing = false;
};
Failure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const sema::VarOlanVeritabani& e) {
        return {e.message(), true};
    } catch (const db::Error& e) {
        return {e.message(), false};
    }
    return {};
}

// Files written by this process may grow to `bytes` at most while it lives; a write
// beyond fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

class KurulumTest : public QObject {
    Q_OBJECT

private slots:
    void makesTheDatabase_data() {
        QTest::addColumn<bool>("sample");
        QTest::newRow("empty") << false;
        QTest::newRow("sample") << true;
    }
    void makesTheDatabase() {
        QFETCH(bool, sample);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        kurulum::yeniDosya(file, QStringLiteral("müdür"), QStringLiteral("gizli şifre"), sample);

        // Nothing but the finished file: no temporary copy, no log beside it.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db.mdb")});
        QCOMPARE(rows(file, QStringLiteral("SELECT no, ad FROM gorev ORDER BY no")),
                 QStringLiteral("1/Yönetici;2/Yetkili Personel;3/Personel"));
        const QString admin =
            rows(file, QStringLiteral("SELECT no, gorev, nick FROM personel WHERE gorev = 1"));
        QCOMPARE(admin, QStringLiteral("1/1/müdür"));
        const QString hash = rows(file, QStringLiteral("SELECT sifre FROM personel WHERE no = 1"));
        QVERIFY(parola::ozetMi(hash));
        QVERIFY(parola::dogrula(hash, QStringLiteral("gizli şifre")));
        QVERIFY(!parola::dogrula(hash, QStringLiteral("gizli sifre")));

        QCOMPARE(count(file, QStringLiteral("kitap")) > 0, sample);
        QCOMPARE(count(file, QStringLiteral("islem")) > 0, sample);
        QCOMPARE(count(file, QStringLiteral("personel")) > 1, sample);
        // The sample's books are in the search's change log, as a book added later would be.
        QCOMPARE(count(file, QStringLiteral("kitap_gunluk")), count(file, QStringLiteral("kitap")));
    }

    // Refused before anything is made.
    void refusesUpFront_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("no user name") << QString() << "p"
                                      << "Kullanıcı adı boş olamaz.";
        QTest::newRow("no password") << "a" << QString() << "Parola boş olamaz.";
    }
    void refusesUpFront() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const Failure f = failureOf([&] {
            kurulum::yeniDosya(dir.filePath(QStringLiteral("db.mdb")), user, password, false);
        });
        QCOMPARE(f.message, message);
        QVERIFY(entries(dir.path()).isEmpty());
    }

    void existingFileLeftAlone_data() {
        QTest::addColumn<bool>("directory");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void existingFileLeftAlone() {
        QFETCH(bool, directory);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        if (directory) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("db.mdb")));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("önceki");
        }
        const Failure f = failureOf(
            [&] { kurulum::yeniDosya(file, QStringLiteral("a"), QStringLiteral("p"), false); });
        QVERIFY(f.existing);
        QVERIFY2(f.message.contains(QStringLiteral("zaten var")), qPrintable(f.message));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db.mdb")});
        if (!directory) {
            QFile f2(file);
            QVERIFY(f2.open(QIODevice::ReadOnly));
            QCOMPARE(f2.readAll(), QByteArray("önceki"));
        }
    }

    // Where the file cannot be made at all (the folder is missing, or is a plain file).
    void unwritablePlace_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << "yok/db.mdb";
        QTest::newRow("file as folder") << "dosya/db.mdb";
    }
    void unwritablePlace() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        {
            QFile plain(dir.filePath(QStringLiteral("dosya")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QStringList before = entries(dir.path());
        const Failure f = failureOf([&] {
            kurulum::yeniDosya(dir.filePath(relative), QStringLiteral("a"), QStringLiteral("p"),
                               false);
        });
        QVERIFY(!f.existing);
        QVERIFY(!f.message.isEmpty());
        QCOMPARE(entries(dir.path()), before);
    }

    // The disk fills part-way: while the tables are made, or while the sample is written.
    // The limit grows until an empty database fits; every failure before must leave the
    // folder empty; then the same for the sample library.
    void failurePartWayLeavesNoFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        rlim_t room = 16 * 1024;
        int failures = 0;
        for (;; room += 8 * 1024) {
            QVERIFY2(room < 4 * 1024 * 1024, "an empty database never fitted");
            Failure f;
            {
                const FileSizeLimit limit(room);
                f = failureOf([&] {
                    kurulum::yeniDosya(file, QStringLiteral("a"), QStringLiteral("p"), false);
                });
            }
            if (f.message.isEmpty())
                break;
            ++failures;
            QVERIFY(!f.existing);
            QVERIFY2(entries(dir.path()).isEmpty(), qPrintable(entries(dir.path()).join(' ')));
        }
        QVERIFY(failures > 0);
        QCOMPARE(count(file, QStringLiteral("personel")), 1);
        QVERIFY(QFile::remove(file));

        // The sample library, to the kilobyte from just below that room: every failure
        // (while the tables are made or the sample's rows are written) leaves the folder
        // empty, and the sample never fits in less room than the empty database.
        const rlim_t bos = room;
        int sampleFailures = 0;
        for (room = bos - 8 * 1024;; room += 1024) {
            QVERIFY2(room < 4 * 1024 * 1024, "the sample never fitted");
            Failure f;
            {
                const FileSizeLimit limit(room);
                f = failureOf([&] {
                    kurulum::yeniDosya(file, QStringLiteral("a"), QStringLiteral("p"), true);
                });
            }
            if (f.message.isEmpty())
                break;
            ++sampleFailures;
            QVERIFY(!f.existing);
            QVERIFY2(entries(dir.path()).isEmpty(), qPrintable(entries(dir.path()).join(' ')));
        }
        QVERIFY(sampleFailures > 0);
        QVERIFY(QFile::exists(file));
    }

    // Another program makes db.mdb while the new database is being built: its file wins,
    // and ours is dropped.
    void fileAppearingMeanwhile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        std::atomic<bool> done{false};
        Failure f;
        std::thread builder([&] {
            f = failureOf(
                [&] { kurulum::yeniDosya(file, QStringLiteral("a"), QStringLiteral("p"), true); });
            done = true;
        });
        bool planted = false;
        while (!done && !planted) {
            for (const QString& e : entries(dir.path())) {
                if (e.startsWith(QStringLiteral(".db.mdb.kurulum-"))) {
                    QFile other(file);
                    planted = other.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                              other.write("başkası") == qint64(qstrlen("başkası"));
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        builder.join();
        QVERIFY2(planted, "the temporary file was never seen");
        QVERIFY(f.existing);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("db.mdb")});
        QFile other(file);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("başkası"));
    }
};

QTEST_GUILESS_MAIN(KurulumTest)
#include "tst_kurulum.moc"
