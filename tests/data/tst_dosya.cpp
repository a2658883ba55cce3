// What the program finds in place of its database and its connection file: every file it
// refuses is refused as it lies (not a byte of it, nor a file beside it, changed) with
// words that say what it is and what to do; and the text boxes' bound on what is put in.
#include "data/Unit2.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/dbcontrols.h"
#include "testsupport.h"
#include "uitest.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

using Kind = db::FileRefused::Kind;
using Fixture = std::function<void(const QString& folder)>;

QString dbPath(const QString& folder) {
    return folder + QStringLiteral("/db.mdb");
}

// Every entry of the folder (one level down too) with a checksum of its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // QMap keeps its keys sorted, so two snapshots compare equal whatever order the directory is
    // listed in.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A folder has no bytes to hash and an unreadable file cannot be hashed; a fixed word
        // stands in, so the entry still counts when snapshots are compared.
        QByteArray sum = "folder";
        if (info.isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                sum = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
            else
                sum = "unreadable";
        }
        // The permission bits are part of the value: a refused file whose mode was changed shows
        // up as a difference even with the same bytes.
        out.insert(QDir(folder).relativeFilePath(path),
                   sum + ' ' + QByteArray::number(int(info.permissions())));
    }
    return out;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Writing no bytes returns 0, which equals the size, so the empty fixture passes and leaves a
    // file of 0 bytes. Failures throw because a QVERIFY in a helper would only return from the
    // helper.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the fixture");
}

void sqliteExec(const QString& path, const char* sql) {
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    // sqlite3_open creates a missing file, so a fixture can start from an empty folder.
    if (sqlite3_open(file.constData(), &raw) != SQLITE_OK ||
        sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The text belongs to the connection, so it is copied before the close that frees it.
        const std::string error = sqlite3_errmsg(raw);
        sqlite3_close(raw);
        throw std::runtime_error(error);
    }
    // When the last connection closes, SQLite moves a write-ahead log into the file and deletes
    // the log, so a fixture that asked for WAL is left as one file whose header still names that
    // mode.
    sqlite3_close(raw);
}

// The library's database with enough books to span many pages.
void library(const QString& folder) {
    sema::olustur(dbPath(folder));
    // printf('%.60c', '.') repeats the dot 60 times, so 3000 rows carry at least 180,000 bytes of
    // text: enough that half the file is clearly missing pages. soundLibraryOpens expects the same
    // 3000 rows.
    sqliteExec(dbPath(folder),
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO kitap (ad, yazar) SELECT 'Kitap ' || i || printf('%.60c', '.'), "
               "'Yazar' FROM n");
}

QByteArray accessHeader(const char* format) {
    QByteArray bytes(4096, '\0');
    bytes[1] = 1;
    // Both names passed in have 15 characters, so 16 bytes take in the closing zero as well; a
    // shorter name would be read past its end. Replacing 16 bytes by 16 keeps the size at 4096.
    bytes.replace(4, 16, QByteArray(format, 16));
    return bytes;
}

} // namespace

// Lets a QTest column carry the fixture functions. The macro specialises a Qt template, so it
// stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Fixture)

class TestDosya : public QObject {
    Q_OBJECT
private slots:
    void refusedAsItLies_data();
    void refusedAsItLies();
    void soundLibraryOpens();
    void connectionLine_data();
    void connectionLine();
    void pasteLongerThanTheBox_data();
    void pasteLongerThanTheBox();
    void longStoredValueShownWhole();
};

void TestDosya::refusedAsItLies_data() {
    // Rows hold the function, not a made file: refusedAsItLies runs it in a temporary folder of
    // its own. The kind travels as an int, so that -1 can stand for no refusal.
    QTest::addColumn<Fixture>("make");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("zero bytes") << Fixture([](const QString& d) { writeBytes(dbPath(d), {}); })
                                << int(Kind::Empty)
                                << QStringList{"boş bir dosya (0 bayt)", "kutuphane-kur"};
    QTest::newRow("a folder") << Fixture([](const QString& d) { QDir(d).mkdir("db.mdb"); })
                              << int(Kind::Folder)
                              << QStringList{"bir dosya değil, bir klasör", "taşıyın"};
    QTest::newRow("random bytes") << Fixture([](const QString& d) {
        // The seed is fixed, so each run gets the same 8192 bytes and a failure can be repeated.
        QRandomGenerator random(7);
        QByteArray bytes(8192, '\0');
        for (char& c : bytes)
            c = char(random.bounded(256));
        writeBytes(dbPath(d), bytes);
    }) << int(Kind::Foreign) << QStringList{"bir veritabanı dosyası değil", "Doğru klasörde"};
    QTest::newRow("truncated library")
        << Fixture([](const QString& d) {
               library(d);
               // The first half keeps the SQLite header, which marks the file as a database, but
               // the pages it counts are no longer there; hence Damaged and not Foreign.
               QFile f(dbPath(d));
               if (!f.resize(f.size() / 2))
                   throw std::runtime_error("cannot truncate");
           })
        << int(Kind::Damaged)
        << QStringList{"bozuk", "kutuphane-yedek ile alınmış bir yedeğiniz", "db.mdb-wal"};
    QTest::newRow("header's page size broken") << Fixture([](const QString& d) {
        library(d);
        QFile f(dbPath(d));
        // Bytes 16 and 17 of a SQLite header hold the page size, high byte first. 00 03 makes it
        // 3, which is no power of two from 512 up, while the signature in bytes 0 to 15 stays. The
        // length is given because the first byte is zero.
        if (!f.open(QIODevice::ReadWrite) || !f.seek(16) || f.write("\x00\x03", 2) != 2)
            throw std::runtime_error("cannot damage");
    }) << int(Kind::Damaged) << QStringList{"bozuk", "kutuphane-yedek"};
    QTest::newRow("Access (Jet)") << Fixture([](const QString& d) {
        writeBytes(dbPath(d), accessHeader("Standard Jet DB"));
    }) << int(Kind::Foreign) << QStringList{"Microsoft Access (Jet)", "açmaz"};
    QTest::newRow("Access (ACE)") << Fixture([](const QString& d) {
        writeBytes(dbPath(d), accessHeader("Standard ACE DB"));
    }) << int(Kind::Foreign) << QStringList{"Microsoft Access (Jet)"};
    // The tables are created as notlar, ayarlar but expected as "ayarlar, notlar": the message
    // lists them in sorted order.
    QTest::newRow("another program's database")
        << Fixture([](const QString& d) {
               sqliteExec(dbPath(d), "CREATE TABLE notlar (metin); CREATE TABLE ayarlar (ad); "
                                     "INSERT INTO notlar VALUES ('alışveriş')");
           })
        << int(Kind::NotOurs)
        << QStringList{"başka bir programın veritabanı", "ayarlar, notlar", "Doğru klasörde"};
    // The shared log of the engine asked for in the header, with no log beside it: a
    // read must not start one.
    QTest::newRow("another program's database, shared log") << Fixture([](const QString& d) {
        sqliteExec(dbPath(d), "PRAGMA journal_mode = WAL; CREATE TABLE oyun (skor)");
    }) << int(Kind::NotOurs) << QStringList{"başka bir programın veritabanı", "oyun"};
    // Setting user_version makes SQLite write its header page; merely opening would leave 0 bytes,
    // which is the Empty case.
    QTest::newRow("no tables at all")
        << Fixture([](const QString& d) { sqliteExec(dbPath(d), "PRAGMA user_version = 3"); })
        << int(Kind::NotOurs) << QStringList{"hiç tablo yok"};
    // The other tables are still there, so the file counts as the library's own with a loss, not
    // as another program's.
    QTest::newRow("a table missing") << Fixture([](const QString& d) {
        library(d);
        sqliteExec(dbPath(d), "DROP TABLE islem");
    }) << int(Kind::MissingTable) << QStringList{"Tablo bulunamadı: islem", "kutuphane-yedek"};
    // Root passes every permission check: a file nobody may write is read-only all the
    // same (the mode bits), so the case holds whoever runs it.
    QTest::newRow("read-only file") << Fixture([](const QString& d) {
        library(d);
        QFile::setPermissions(dbPath(d), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }) << int(Kind::ReadOnly) << QStringList{"yazma izniniz yok", "chmod u+w db.mdb"};
    QTest::newRow("read-only folder") << Fixture([](const QString& d) {
        library(d);
        // The folder keeps its execute bit, so db.mdb can still be reached, and the file itself
        // stays writable; only creating something beside it, such as db.mdb-wal, is barred.
        QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup);
    }) << int(Kind::FolderReadOnly) << QStringList{"klasörüne yazma izniniz yok", "db.mdb-wal"};
}

void TestDosya::refusedAsItLies() {
    QFETCH(Fixture, make);
    QFETCH(int, kind);
    QFETCH(QStringList, words);
    QTemporaryDir dir;
    make(dir.path());
    const auto before = snapshot(dir.path());
    QString message;
    // Stays -1 when the opening succeeds or fails with a plain db::Error; the check below then
    // prints -1 and whatever message there was.
    int refusedAs = -1;
    try {
        Tbag veri(nullptr, dbPath(dir.path()));
    } catch (const db::FileRefused& e) {
        refusedAs = int(e.kind());
        message = e.message();
    } catch (const db::Error& e) {
        message = e.message();
    }
    const auto after = snapshot(dir.path());
    // Write permission returns before the first check, because a failing QVERIFY2 leaves the
    // function and QTemporaryDir could not empty a read-only folder. The second snapshot is
    // already taken, so this does not touch the comparison.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(refusedAs == kind, qPrintable(QStringLiteral("%1: %2").arg(refusedAs).arg(message)));
    for (const QString& word : words)
        QVERIFY2(message.contains(word), qPrintable(message));
    // Said of the file by its full name, so that nobody wonders which db.mdb.
    if (kind != int(Kind::FolderReadOnly))
        QVERIFY2(message.contains(QDir::toNativeSeparators(dbPath(dir.path()))),
                 qPrintable(message));
    QCOMPARE(after, before);
}

void TestDosya::soundLibraryOpens() {
    // The checks take nothing away: a library in use by another connection (its log
    // beside it) and one without a log both open, read-write.
    QTemporaryDir dir;
    library(dir.path());
    {
        Tbag ilk(nullptr, dbPath(dir.path()));
        // Confirms the setting the case is about: ilk is still open and its log lies beside the
        // file when ikinci opens.
        QVERIFY(QFile::exists(dbPath(dir.path()) + QStringLiteral("-wal")));
        Tbag ikinci(nullptr, dbPath(dir.path()));
        QCOMPARE(ikinci.kitaptb->RecordCount(), 3000);
        ikinci.kategoritb->Insert();
        ikinci.kategoritb->FieldByName(QStringLiteral("no")).SetAsInteger(1);
        ikinci.kategoritb->Post();
    }
    // Both copies are closed by now, so this opening must find the posted category without either
    // of them.
    Tbag sonra(nullptr, dbPath(dir.path()));
    QCOMPARE(sonra.kategoritb->RecordCount(), 1);
}

void TestDosya::connectionLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("taken");
    QTest::newRow("uri") << "postgresql://kutuphane@sunucu/kutuphane" << true;
    QTest::newRow("short uri") << "postgres://sunucu:5433/kutuphane?sslmode=require" << true;
    QTest::newRow("service") << "service=kutuphane" << true;
    QTest::newRow("key=value words") << "host=/run/postgresql dbname='kütüphane 2' user=x" << true;
    QTest::newRow("spaces around =") << "host = sunucu  port = 5432" << true;
    // The raw string keeps the backslash, which escapes the inner quote: the value is a'b c, and
    // host=h is read as a second pair.
    QTest::newRow("quoted with escapes") << R"(dbname='a\'b c' host=h)" << true;
    QTest::newRow("words") << "kütüphane sunucusu" << false;
    QTest::newRow("host and path") << "sunucu:5432/kutuphane" << false;
    QTest::newRow("other scheme") << "http://sunucu/kutuphane" << false;
    QTest::newRow("key without value") << "service=" << false;
    // The quote never ends, so host=x falls inside the value and the line has no complete pair.
    QTest::newRow("unclosed quote") << "dbname='kutuphane host=x" << false;
    QTest::newRow("a word after the words") << "service=k fazla" << false;
    // It does contain '=', but what precedes it are control characters, so finding the sign alone
    // is not enough to accept a line.
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02\x7f=") << false;
}

void TestDosya::connectionLine() {
    QFETCH(QString, line);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    // The blank line and the spaces around the text must be skipped; the value expected back is
    // the trimmed line.
    writeBytes(dir.filePath("db.baglanti"), "\n  " + line.toUtf8() + "  \n\n");
    const auto before = snapshot(dir.path());
    try {
        // The path given is that of db.mdb, which does not exist in this folder; the connection
        // file is found beside it.
        const auto read = baglantiBilgisi(dbPath(dir.path()));
        QVERIFY2(taken, "a line that is no connection was taken");
        QCOMPARE(read, std::optional<QString>(line.trimmed()));
    } catch (const db::Error& e) {
        QVERIFY2(!taken, qPrintable(e.message()));
        QVERIFY2(e.message().contains("bir veritabanı bağlantısı içermiyor") &&
                     e.message().contains("postgresql://") && e.message().contains("service=") &&
                     !e.message().contains("ulaşılamıyor"),
                 qPrintable(e.message()));
        // Through the data module too: refused before any server is tried.
        QVERIFY_THROWS_EXCEPTION(db::Error, Tbag(nullptr, dbPath(dir.path())));
    }
    // Holds for accepted and refused lines alike: reading the connection file changes nothing and
    // creates no db.mdb.
    QCOMPARE(snapshot(dir.path()), before);
}

void TestDosya::pasteLongerThanTheBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("pasted");
    QTest::addColumn<QString>("expected"); // with 'x' for each pasted character kept
    QTest::addColumn<bool>("notice");
    QTest::newRow("fits") << "ab" << 2 << 10 << "ab" + QString(10, 'x') << false;
    QTest::newRow("exactly full") << "" << 0 << ui::kEditMaxLength
                                  << QString(ui::kEditMaxLength, 'x') << false;
    QTest::newRow("long, the box's first change")
        << "" << 0 << 1500 << QString(ui::kEditMaxLength, 'x') << true;
    // "Başlık " has 7 characters, so the paste may fill only kEditMaxLength - 7 and the rest of
    // the 1500 is dropped.
    QTest::newRow("long, at the end")
        << "Başlık " << 7 << 1500 << "Başlık " + QString(ui::kEditMaxLength - 7, 'x') << true;
    // The text after the cursor stays; what is cut is the end of what came in.
    QTest::newRow("long, in the middle")
        << "abcd" << 2 << 2000 << "ab" + QString(ui::kEditMaxLength - 4, 'x') + "cd" << true;
}

void TestDosya::pasteLongerThanTheBox() {
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(int, pasted);
    QFETCH(QString, expected);
    QFETCH(bool, notice);
    TestDb tdb;
    db::Connection connection;
    connection.Open(tdb.path());
    db::Table kitap(&connection, "kitap");
    kitap.Open();
    db::DataSource source(&kitap);
    // Declared after the connection, table and source, so it is destroyed before them, and the box
    // placed in it never outlives the data it is bound to.
    QWidget window;
    ui::DBEdit* edit = ui::dbEdit(&window, "DBEdit1", {10, 10, 200, 21}, &source, "ad");
    uitest::Boxes boxes;
    uitest::type(edit, typed);
    edit->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(QString(pasted, 'x'));
    edit->paste();
    QCOMPARE(edit->text(), expected);
    // The field must match the box straight after the paste, before any Post, so the cut text is
    // what would be stored.
    QCOMPARE(kitap.FieldByName("ad").AsString(), expected);
    if (!notice) {
        QCOMPARE(boxes.count(), 0);
        return;
    }
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().caption, QStringLiteral("DİKKAT"));
    // The message names the bound and the number of characters lost: typed plus pasted minus the
    // bound, which for "abcd" and 2000 pasted is 2004 - kEditMaxLength.
    QVERIFY2(
        boxes.last().text.contains(QString::number(ui::kEditMaxLength)) &&
            boxes.last().text.contains(QString::number(typed.size() + pasted - ui::kEditMaxLength)),
        qPrintable(boxes.last().text));
    // Only rows with a notice get this far; they show that a cut text can still be posted and
    // reaches the file unchanged.
    kitap.Post();
    QCOMPARE(tdb.scalar("SELECT ad FROM kitap").toString(), expected);
}

void TestDosya::longStoredValueShownWhole() {
    // A longer text stored by other means is shown and kept whole: the bound is on what
    // is put in, never a cut of what is there.
    TestDb tdb;
    const QString stored(ui::kEditMaxLength + 200, 'u');
    tdb.exec("INSERT INTO kitap (ad) VALUES (?)", {stored});
    db::Connection connection;
    connection.Open(tdb.path());
    db::Table kitap(&connection, "kitap");
    kitap.Open();
    db::DataSource source(&kitap);
    QWidget window;
    ui::DBEdit* edit = ui::dbEdit(&window, "DBEdit1", {10, 10, 200, 21}, &source, "ad");
    uitest::Boxes boxes;
    QCOMPARE(edit->text(), stored);
    // Removing some of it is fine; while it is over the bound it does not grow.
    edit->setCursorPosition(0);
    // Removes the first character and leaves the text 199 over the bound, which is accepted
    // without a message.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(kitap.FieldByName("ad").AsString(), stored.mid(1));
    QCOMPARE(boxes.count(), 0);
    // Still 199 over, so even one more letter is turned away: box and field keep their text and
    // the first message appears.
    uitest::type(edit, "a");
    QCOMPARE(edit->text(), stored.mid(1));
    QCOMPARE(kitap.FieldByName("ad").AsString(), stored.mid(1));
    QCOMPARE(boxes.count(), 1);
    // Set by code, a text is never cut.
    const QString fromCode(ui::kEditMaxLength * 2, 'k');
    // Twice the bound goes through SetText whole, and the count of messages stays at the one from
    // typing.
    edit->SetText(fromCode);
    QCOMPARE(kitap.FieldByName("ad").AsString(), fromCode);
    QCOMPARE(boxes.count(), 1);
}

// Widgets and the clipboard need a full application object, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(TestDosya)
#include "tst_dosya.moc"
