// Deleting through the registers never takes what loans or books still need: a book on
// loan, a member with open loans and a category books are filed under are refused with
// a box naming the count; "TÜMÜNÜ SİL" keeps them and says so once; its question has
// "Hayır" as the button Enter presses. On a file and on a server database.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "pencere_testi.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "testsupport.h"
#include "uitest.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QString kDikkat = QStringLiteral("DİKKAT");

ui::Form* window(const QString& name) {
    for (ui::Form* w : QList<ui::Form*>{Form6, Form7, Form8, Form9})
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

db::Table* tableOf(const QString& name) {
    if (name == QLatin1String("Form6"))
        return bag->kategoritb;
    if (name == QLatin1String("Form7"))
        return bag->kitaptb;
    if (name == QLatin1String("Form8"))
        return bag->uyetb;
    return bag->personeltb;
}

// "SİL" and "TÜMÜNÜ SİL" of each register.
QString removeButton(const QString& w) {
    return w == QLatin1String("Form7") || w == QLatin1String("Form8") ? QStringLiteral("Button3")
                                                                      : QStringLiteral("Button4");
}
QString removeAllButton(const QString& w) {
    return w == QLatin1String("Form7") || w == QLatin1String("Form8") ? QStringLiteral("Button4")
                                                                      : QStringLiteral("Button5");
}

} // namespace

class SilmeTest : public PencereTesti {
    Q_OBJECT

    // Categories 1 (three books) and 2 (none). Books "Dışarıda" and "Gezgin" are out
    // with "Şule" (two open loans); "Rafta" came back from "Ömer", whose loans are all
    // returned. Staff "Personel A" and "Personel B".
    void fixture() {
        tdb->addCategories({1, 2});
        for (const char* ad : {"Dışarıda", "Rafta", "Gezgin"})
            tdb->exec(
                QStringLiteral("INSERT INTO kitap (ad, kategori, durum) VALUES (?, 1, ?)"),
                {QString::fromUtf8(ad), QString::fromUtf8(ad) == QStringLiteral("Rafta") ? 0 : 1});
        for (const char* ad : {"Şule", "Ömer"})
            tdb->exec(QStringLiteral("INSERT INTO uye (ad_soyad) VALUES (?)"),
                      {QString::fromUtf8(ad)});
        for (const char* ad : {"Personel A", "Personel B"})
            tdb->exec(QStringLiteral("INSERT INTO personel (ad_soyad) VALUES (?)"),
                      {QString::fromUtf8(ad)});
        const QString loan = QStringLiteral(
            "INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, personel_no, "
            "gunu_dolan) VALUES (?, ?, ?, ?, 1, ?)");
        tdb->exec(loan, {QStringLiteral("01.03.2026"), QStringLiteral("0"), key("Şule"),
                         key("Dışarıda"), QStringLiteral("0")});
        tdb->exec(loan, {QStringLiteral("10.01.2026"), QStringLiteral("0"), key("Şule"),
                         key("Gezgin"), QStringLiteral("1")});
        tdb->exec(loan, {QStringLiteral("02.01.2026"), QStringLiteral("12.01.2026"), key("Ömer"),
                         key("Rafta"), QStringLiteral("0")});
        tdb->exec(loan, {QStringLiteral("01.02.2026"), QStringLiteral("03.02.2026"), key("Ömer"),
                         key("Dışarıda"), QStringLiteral("0")});
        for (db::Table* t : {bag->kategoritb, bag->kitaptb, bag->uyetb, bag->personeltb})
            t->Refresh();
    }
    // The key of a row of the fixture, by its name ("Kategori 2" for a category).
    int key(const QString& name) const {
        for (const char* table : {"kitap", "uye", "personel", "kategori"}) {
            const QString column = QLatin1String(table) == QLatin1String("kitap") ||
                                           QLatin1String(table) == QLatin1String("kategori")
                                       ? QStringLiteral("ad")
                                       : QStringLiteral("ad_soyad");
            const QVariant no = tdb->scalar(
                QStringLiteral("SELECT no FROM %1 WHERE %2 = ?").arg(QLatin1String(table), column),
                {name});
            if (no.isValid() && !no.isNull())
                return no.toInt();
        }
        return -1;
    }
    QString loans() const {
        return tdb->rows(QStringLiteral("SELECT no, iade_tarih, uye_no, kitap_no FROM islem "
                                        "ORDER BY no"));
    }
    QString names(const QString& table) const {
        const QString column = table == QLatin1String("uye") || table == QLatin1String("personel")
                                   ? QStringLiteral("ad_soyad")
                                   : QStringLiteral("ad");
        return tdb->rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY no").arg(column, table));
    }
    static QString tableName(const QString& w) { return tableOf(w)->TableName(); }
    // Puts the register's grid on the named row.
    bool select(const QString& w, const QString& name) {
        db::Table* t = tableOf(w);
        const int no = key(name);
        for (int i = 0; i < t->RecordCount(); ++i) {
            t->MoveTo(i);
            if (t->FieldByName(QStringLiteral("no")).AsInteger() == no)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        uygulama::olustur();
        fixture();
    }
    void cleanup() { kaldir(); }

    // "SİL" on one record: what nothing needs goes at once without a question; what loans
    // or books need stays, the file and the grid unchanged, and one box tells why.
    void deleteOne_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal"); // empty: deleted
        QTest::newRow("book out") << "Form7"
                                  << "Dışarıda"
                                  << "Bu kitap ödünçte (1 açık ödünç kaydı); iade alınmadan "
                                     "silinemez.";
        QTest::newRow("book back") << "Form7"
                                   << "Rafta"
                                   << "";
        QTest::newRow("member with open loans")
            << "Form8"
            << "Şule"
            << "Bu üyenin 2 açık ödüncü var; kitaplar iade alınmadan silinemez.";
        QTest::newRow("member, all returned") << "Form8"
                                              << "Ömer"
                                              << "";
        QTest::newRow("used category") << "Form6"
                                       << "Kategori 1"
                                       << "Bu kategoriyi 3 kitap kullanıyor; silinemez.";
        QTest::newRow("unused category") << "Form6"
                                         << "Kategori 2"
                                         << "";
        QTest::newRow("staff") << "Form9"
                               << "Personel A"
                               << "";
    }
    void deleteOne() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        ui::Form* w = ::window(window);
        QVERIFY(w);
        w->Show();
        QVERIFY(select(window, name));
        db::Table* t = tableOf(window);
        const int rows = t->RecordCount();
        const int no = key(name);
        const QString before = loans();
        QVERIFY(uitest::click(w, removeButton(window)));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        QCOMPARE(loans(), before);
        const QString table = tableName(window);
        const int left =
            tdb->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE no = ?").arg(table), {no})
                .toInt();
        if (refusal.isEmpty()) {
            QCOMPARE(boxes->count(), 0);
            QCOMPARE(left, 0);
            QCOMPARE(t->RecordCount(), rows - 1);
        } else {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().caption, kDikkat);
            QCOMPARE(boxes->last().text, refusal);
            QCOMPARE(boxes->last().buttons, ui::Buttons::OK);
            QCOMPARE(left, 1);
            QCOMPARE(t->RecordCount(), rows);
            QCOMPARE(t->FieldByName(QStringLiteral("no")).AsInteger(), no);
        }
    }

    // A book lent by another desk after this window read its rows is still refused: the
    // count is read from the file, not from what the grid shows.
    void lentMeanwhileIsRefused() {
        Form7->Show();
        QVERIFY(select(QStringLiteral("Form7"), QStringLiteral("Rafta")));
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no) VALUES ('05.03.2026', '0', ?, ?, 2)"),
                  {key(QStringLiteral("Ömer")), key(QStringLiteral("Rafta"))});
        QVERIFY(uitest::click(Form7, QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text,
                 QStringLiteral("Bu kitap ödünçte (1 açık ödünç kaydı); iade alınmadan "
                                "silinemez."));
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 3);
    }

    // A delete that cannot write (another desk holds the write lock, or the commit is
    // refused) deletes nothing: the error box, the record still in the file and in the
    // grid, no transaction left open.
    void failedDeleteKeepsRecord_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("locked");
        QTest::newRow("book, locked") << "Form7"
                                      << "Rafta" << true;
        QTest::newRow("book, commit refused") << "Form7"
                                              << "Rafta" << false;
        QTest::newRow("member, locked") << "Form8"
                                        << "Ömer" << true;
        QTest::newRow("category, commit refused") << "Form6"
                                                  << "Kategori 2" << false;
    }
    void failedDeleteKeepsRecord() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(bool, locked);
        ui::Form* w = ::window(window);
        w->Show();
        QVERIFY(select(window, name));
        db::Table* t = tableOf(window);
        const int rows = t->RecordCount();
        const int no = key(name);
        {
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refused;
            if (locked)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            else
                refused = std::make_unique<RefusedCommits>(*tdb, *bag->baglanti);
            QVERIFY(uitest::click(w, removeButton(window)));
        }
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->errors(), 1);
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        QCOMPARE(
            tdb->scalar(
                   QStringLiteral("SELECT count(*) FROM %1 WHERE no = ?").arg(tableName(window)),
                   {no})
                .toInt(),
            1);
        QCOMPARE(t->RecordCount(), rows);
        QCOMPARE(t->FieldByName(QStringLiteral("no")).AsInteger(), no);
        // Once the lock is gone, the same click deletes it.
        QVERIFY(uitest::click(w, removeButton(window)));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(t->RecordCount(), rows - 1);
    }

    // "TÜMÜNÜ SİL" with a mix: what nothing needs goes, whatever row the grid stands on;
    // what loans or books need stays, and one box after the deletions counts it.
    void deleteAllKeepsWhatIsNeeded_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("start"); // the row the grid stands on
        QTest::addColumn<QString>("left");  // names left, by key
        QTest::addColumn<QString>("summary");
        QTest::newRow("books") << "Form7"
                               << "Gezgin"
                               << "Dışarıda;Gezgin"
                               << "2 kayıt silinmedi: 2 kitap ödünçte; iadeleri alınmadan "
                                  "silinemez. Diğer kayıtlar silindi.";
        QTest::newRow("books from the first") << "Form7"
                                              << "Dışarıda"
                                              << "Dışarıda;Gezgin"
                                              << "2 kayıt silinmedi: 2 kitap ödünçte; "
                                                 "iadeleri alınmadan silinemez. Diğer "
                                                 "kayıtlar silindi.";
        QTest::newRow("members") << "Form8"
                                 << "Ömer"
                                 << "Şule"
                                 << "1 kayıt silinmedi: 1 üyenin açık ödüncü var; kitapları iade "
                                    "alınmadan silinemez. Diğer kayıtlar silindi.";
        QTest::newRow("categories") << "Form6"
                                    << "Kategori 2"
                                    << "Kategori 1"
                                    << "1 kayıt silinmedi: 1 kategoriyi kitaplar kullanıyor; "
                                       "önce kitapların kategorisini değiştirin. Diğer kayıtlar "
                                       "silindi.";
        QTest::newRow("staff, nothing kept") << "Form9"
                                             << "Personel B"
                                             << ""
                                             << "";
    }
    void deleteAllKeepsWhatIsNeeded() {
        QFETCH(QString, window);
        QFETCH(QString, start);
        QFETCH(QString, left);
        QFETCH(QString, summary);
        ui::Form* w = ::window(window);
        w->Show();
        QVERIFY(select(window, start));
        const QString before = loans();
        boxes->answer(ui::Answer::Yes);
        QVERIFY(uitest::click(w, removeAllButton(window)));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        QCOMPARE(boxes->count(), summary.isEmpty() ? 1 : 2);
        QCOMPARE(boxes->all().first().caption, QStringLiteral("UYARI"));
        if (!summary.isEmpty()) {
            QCOMPARE(boxes->last().caption, kDikkat);
            QCOMPARE(boxes->last().text, summary);
            QCOMPARE(boxes->last().buttons, ui::Buttons::OK);
        }
        const QString table = tableName(window);
        QCOMPARE(names(table), left);
        QCOMPARE(tableOf(window)->RecordCount(), left.isEmpty() ? 0 : int(left.count(';')) + 1);
        QCOMPARE(loans(), before);
    }

    // A delete-all whose write is refused (the lock held elsewhere, the commit failing)
    // takes nothing away: the error box, every record in the file and in the grid.
    void failedDeleteAllKeepsRecords_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("locked");
        QTest::newRow("books, locked") << "Form7" << true;
        QTest::newRow("books, commit refused") << "Form7" << false;
        QTest::newRow("members, commit refused") << "Form8" << false;
        QTest::newRow("categories, locked") << "Form6" << true;
    }
    void failedDeleteAllKeepsRecords() {
        QFETCH(QString, window);
        QFETCH(bool, locked);
        ui::Form* w = ::window(window);
        w->Show();
        const QString table = tableName(window);
        const QString before = names(table);
        const int rows = tableOf(window)->RecordCount();
        {
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refused;
            if (locked)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            else
                refused = std::make_unique<RefusedCommits>(*tdb, *bag->baglanti);
            boxes->answer(ui::Answer::Yes);
            QVERIFY(uitest::click(w, removeAllButton(window)));
        }
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->errors(), 1);
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        QCOMPARE(names(table), before);
        QCOMPARE(tableOf(window)->RecordCount(), rows);
    }

    // The question's default is "Hayır": recorded so in scripted mode, and on the real
    // box Enter presses it and nothing is deleted.
    void questionDefaultsToNo_data() {
        QTest::addColumn<QString>("window");
        for (const char* w : {"Form6", "Form7", "Form8", "Form9"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void questionDefaultsToNo() {
        QFETCH(QString, window);
        ui::Form* w = ::window(window);
        w->Show();
        const QString table = tableName(window);
        const int rows = tdb->count(table);
        QVERIFY(uitest::click(w, removeAllButton(window)));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, QStringLiteral("Tüm kayıtları silmek istiyor musunuz?"));
        QCOMPARE(boxes->last().buttons, ui::Buttons::YesNo);
        QCOMPARE(boxes->last().defaultButton, ui::Answer::No);

        QString pressed;
        ui::app().setScripted(false);
        // Runs inside the box's own event loop: Enter, as a hurried hand would.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QPushButton* d = box->defaultButton())
                pressed = d->text();
            QTest::keyClick(box, Qt::Key_Return);
            if (box->isVisible())
                box->done(0);
        });
        QVERIFY(uitest::click(w, removeAllButton(window)));
        ui::app().setScripted(true);
        QCOMPARE(pressed, QStringLiteral("Hayır"));
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().answer, ui::Answer::No);
        QCOMPARE(tdb->count(table), rows);
    }

    // Other Yes/No boxes keep "Evet" as their default.
    void otherQuestionsDefaultToYes() {
        QCOMPARE(ui::MessageBox(QStringLiteral("Devam edilsin mi?"), QStringLiteral("Soru"),
                                ui::Buttons::YesNo),
                 ui::Answer::No);
        QCOMPARE(boxes->last().defaultButton, ui::Answer::Yes);
        ui::MessageBox(QStringLiteral("Tamam."), QStringLiteral("Bilgi"));
        QCOMPARE(boxes->last().defaultButton, ui::Answer::Ok);
    }
};

QTEST_MAIN(SilmeTest)
#include "tst_forms_silme.moc"
