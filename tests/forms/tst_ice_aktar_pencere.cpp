// The import window and the export command, as the staff use them: a file chosen, its
// preview with the counts, the mapping and the sheet changed, the import with its result
// box (after the transaction has ended), a cancel and a failure that write nothing; and
// a register's grid out to a spreadsheet, never with the staff's passwords.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "files/tablo_oku.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "forms/disa_aktar_komutu.h"
#include "forms/ice_aktar_penceresi.h"
#include "pencere_testi.h"
#include "platform/ui/dbcontrols.h"
#include "testsupport.h"
#include "uitest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

// Each test starts in init() with two categories, a fixed clock, the program built by
// uygulama::olustur() and a private copy of the list. The tests drive the window through its
// public widgets and hooks, then check three things apart: the window's texts, the message boxes,
// and the rows in the database.
class IceAktarPencereTest : public PencereTesti {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString liste; // the Calc fixture, copied where its refused rows may be written

    // Counted in the database itself, so a result box that claims more or less than was written is
    // caught.
    int kitaplar() const { return tdb->count(QStringLiteral("kitap")); }

private slots:
    // Rows added here are global in Qt Test: the test functions run once for each of them,
    // multiplied by their own _data rows.
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        // QSKIP in init() skips the test body, so no test meets a half-built fixture; the reason
        // comes back through the pointer.
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        // The clock is fixed before the program is built, so whatever takes today's date from it
        // does not depend on the day of the run.
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        tdb->exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (1, 'Roman'), (2, 'Şiir')"));
        uygulama::olustur();
        dir = std::make_unique<QTemporaryDir>();
        liste = dir->filePath(QStringLiteral("liste.xlsx"));
        QVERIFY(QFile::copy(QFINDTESTDATA("veri/liste_calc.xlsx"), liste));
    }
    // May run with dir still unset after a skip; resetting an empty unique_ptr does nothing.
    // Otherwise the QTemporaryDir deletes the copied list, the refusal files and the exports, so
    // file names start afresh in the next test.
    void cleanup() {
        kaldir();
        dir.reset();
    }

    // Choose, look, change, import; the same file then shows every row in the library.
    void onizleVeAktar() {
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        // Stands in for the file dialog, which would block the test; Button1 then goes the same
        // way as for a user who picked this file.
        f.dosyaSorucu = [&](QWidget*) { return liste; };
        QVERIFY(!f.Button2->isEnabled());
        f.Button1->click();
        QCOMPARE(f.Edit1->text(), liste);
        QCOMPARE(f.ComboBox1->count(), 2);
        // The four counts share out the rows: 4 + 1 + 0 + 4 = 9. The header row is not among them.
        QCOMPARE(f.Sayilar->text(), QStringLiteral("9 satır — Yeni: 4   Dosyada tekrar: 1   "
                                                   "Kütüphanede var: 0   Reddedildi: 4"));
        QCOMPARE(f.Onizleme->model()->rowCount(), 9);
        // In the preview, column 1 holds the verdict on a row and column 2 the reason for a
        // refusal; the book's fields begin at column 3.
        QCOMPARE(f.Onizleme->model()->index(1, 1).data().toString(), QStringLiteral("Yeni"));
        QCOMPARE(f.Onizleme->model()->index(4, 2).data().toString(),
                 QStringLiteral("Kitap adı boş."));
        // One row per column of the file: the header as the file spells it on the left, the field
        // it goes to in a combo box on the right. "Yayın Evi" is matched to "Yayınevi" in spite of
        // the space.
        QCOMPARE(f.Eslesme->rowCount(), 6);
        QCOMPARE(f.Eslesme->item(3, 0)->text(), QStringLiteral("Yayın Evi"));
        QCOMPARE(qobject_cast<QComboBox*>(f.Eslesme->cellWidget(3, 1))->currentText(),
                 QStringLiteral("Yayınevi"));

        // The category column left out: every book is refused for it.
        f.eslesmeDegistir(4, -1);
        QCOMPARE(qobject_cast<QComboBox*>(f.Eslesme->cellWidget(4, 1))->currentText(),
                 QStringLiteral("(alınmadı)"));
        QVERIFY(f.Sayilar->text().endsWith(QStringLiteral("Reddedildi: 9")));
        // Given to another field, a field leaves the column that had it.
        f.eslesmeDegistir(4, 4);
        f.eslesmeDegistir(2, 4);
        QCOMPARE(f.eslesme()[4], -1);
        // Both columns go back to their first fields, and the preview must come back to its first
        // count of 4 new books, with no trace of the changes between.
        f.eslesmeDegistir(2, 2);
        f.eslesmeDegistir(4, 4);
        QVERIFY(f.Sayilar->text().contains(QStringLiteral("Yeni: 4")));

        // With new categories allowed, one refused row becomes a new book, 4 + 1 = 5, and one
        // category would be made. It is unticked again so that the import below works with 4.
        f.CheckBox2->setChecked(true);
        QVERIFY(f.Sayilar->text().contains(QStringLiteral("Yeni: 5")));
        QVERIFY(f.Sayilar->text().endsWith(QStringLiteral("Yeni kategori: 1")));
        f.CheckBox2->setChecked(false);

        // Everything up to here was preview; no change of file, mapping or option may have written
        // a book.
        QCOMPARE(kitaplar(), 0);
        QVERIFY(f.Button2->isEnabled());
        f.Button2->click();
        QCOMPARE(kitaplar(), 4);
        // The register shows them at once, with their shelf codes.
        QCOMPARE(bag->kitaptb->RecordCount(), 4);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT raf FROM kitap WHERE no = 102")),
                 QStringLiteral("2-1"));
        // One box in the whole test so far: choosing and remapping must stay silent, and the
        // import speaks once.
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text,
                 QStringLiteral("4 kitap eklendi.\n1 tekrar atlandı.\n4 satır reddedildi.\n"
                                "Reddedilen satırlar ve nedenleri şu dosyada: %1")
                     .arg(dir->filePath(QStringLiteral("liste-reddedilenler.csv"))));
        // The header and the 4 refused rows make 5, as the reader returns the header among its
        // rows.
        QCOMPARE(
            tablo::oku(dir->filePath(QStringLiteral("liste-reddedilenler.csv"))).satirlar.size(),
            std::size_t(5));
        // The preview is worked out again after the import. The 4 books just added and the row
        // that repeated one of them are now all found in the library, so 4 + 1 = 5 there and none
        // are new.
        QCOMPARE(f.Sayilar->text(), QStringLiteral("9 satır — Yeni: 0   Dosyada tekrar: 0   "
                                                   "Kütüphanede var: 5   Reddedildi: 4"));
        // A second import of the same file is allowed and must be harmless: nothing new, and the 5
        // known rows skipped.
        f.Button2->click();
        QCOMPARE(kitaplar(), 4);
        QVERIFY(
            boxes->last().text.startsWith(QStringLiteral("0 kitap eklendi.\n5 tekrar atlandı.")));
        // The first list of refused rows stays; the second goes beside it.
        QVERIFY2(boxes->last().text.endsWith(
                     QStringLiteral("Reddedilen satırlar ve nedenleri şu dosyada: %1")
                         .arg(dir->filePath(QStringLiteral("liste-reddedilenler-2.csv")))),
                 qPrintable(boxes->last().text));
        QCOMPARE(
            tablo::oku(dir->filePath(QStringLiteral("liste-reddedilenler.csv"))).satirlar.size(),
            std::size_t(5));
    }

    // The sheet read and the fields the file lacks are said beside the mapping, and
    // follow it.
    void bilgi() {
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        QVERIFY(f.Bilgi->text().isEmpty());
        QVERIFY(f.dosyaAc(liste));
        QCOMPARE(f.Bilgi->text(),
                 QStringLiteral("Okunan sayfa: \"%1\".").arg(f.ComboBox1->itemText(0)));
        // Column 5 is dropped before column 0, yet the text names Numara first: the missing fields
        // are listed in a fixed order, not in the order they were dropped.
        f.eslesmeDegistir(5, -1);
        f.eslesmeDegistir(0, -1);
        QCOMPARE(f.Bilgi->text(),
                 QStringLiteral("Okunan sayfa: \"%1\".\nDosyada olmayan alanlar: Numara: "
                                "numaraları kütüphane verir; Giriş Tarihi: bugünün tarihi "
                                "yazılır.")
                     .arg(f.ComboBox1->itemText(0)));
        f.eslesmeDegistir(5, 5);
        QVERIFY(f.Bilgi->text().endsWith(QStringLiteral("Numara: numaraları kütüphane verir.")));
    }

    // A .csv whose encoding the reader cannot tell: said in the window, not in a box,
    // and read again once the user chooses one; the encoding used is said.
    void kodlama() {
        const QString csv = dir->filePath(QStringLiteral("eski.csv"));
        {
            // The braces end the life of d, which closes the file and flushes its bytes before the
            // window reads it.
            QFile d(csv);
            QVERIFY(d.open(QIODevice::WriteOnly));
            // The byte 0xFD is "ı" in Windows-1254 and cannot occur in valid UTF-8. The semicolon
            // after each escape matters: a following hex digit would be taken as part of it.
            d.write("Kitap Ad\xfd;Kategori\r\nKitap\xfd;Roman\r\n");
        }
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        QList<tablo::Kodlama> istenen;
        // Wraps the real reader to record which encodings the window asks for. For a .csv the
        // automatic choice is made to fail, so the test does not hang on how the reader judges
        // these bytes; other files go straight through.
        f.okuyucu = [&](const QString& yol, int sayfa, tablo::Kodlama k) {
            if (!yol.endsWith(QLatin1String(".csv")))
                return tablo::oku(yol, sayfa, k);
            istenen << k;
            if (k == tablo::Kodlama::Otomatik)
                throw tablo::KodlamaHatasi(QStringLiteral("eski.csv UTF-8 değil (2. satır)."), {2});
            tablo::Sayfa s = tablo::oku(yol, sayfa, k);
            s.kodlama = tablo::kodlamaAdi(k);
            return s;
        };
        // True although nothing could be read yet: the file counts as chosen and its path stays,
        // while the import waits for an encoding. Compare kotuDosya, where the file is turned
        // down.
        QVERIFY(f.dosyaAc(csv));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(f.Edit1->text(), csv);
        QVERIFY2(f.Sayilar->text().startsWith(QStringLiteral("Dosyanın kodlaması anlaşılamadı")),
                 qPrintable(f.Sayilar->text()));
        QCOMPARE(f.Bilgi->text(), QStringLiteral("eski.csv UTF-8 değil (2. satır)."));
        QVERIFY(!f.Button2->isEnabled());
        QVERIFY(f.ComboBox2->isEnabled());

        // Found by its data, not its position, so the list may be reordered. The change of index
        // alone must make the window read the file again.
        f.ComboBox2->setCurrentIndex(
            f.ComboBox2->findData(static_cast<int>(tablo::Kodlama::Windows1254)));
        // Exactly two reads, one for each choice; a needless third read would show here.
        QCOMPARE(istenen,
                 (QList<tablo::Kodlama>{tablo::Kodlama::Otomatik, tablo::Kodlama::Windows1254}));
        // Just the first line is compared, since the fields this small file lacks are told on the
        // lines after it. A .csv has no sheets, and its file name without the ending serves as the
        // sheet's name.
        QCOMPARE(f.Bilgi->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Okunan sayfa: \"eski\", kodlama: Windows-1254."));
        QVERIFY2(f.Sayilar->text().startsWith(QStringLiteral("1 satır — Yeni: 1")),
                 qPrintable(f.Sayilar->text()));
        QCOMPARE(f.Onizleme->model()->index(0, 3 + iceaktar::kAd).data().toString(),
                 QStringLiteral("Kitapı"));
        QVERIFY(f.Button2->isEnabled());
        QCOMPARE(boxes->count(), 0);

        // Another file starts again from the bytes' own evidence.
        QVERIFY(f.dosyaAc(liste));
        QCOMPARE(f.ComboBox2->currentData().toInt(), static_cast<int>(tablo::Kodlama::Otomatik));
    }

    // With CheckBox1 ticked the row repeated within the file is imported as another copy: 4 new +
    // 1 repeat = 5 books, and none skipped.
    void duplicatesAsCopies() {
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        QVERIFY(f.dosyaAc(liste));
        f.CheckBox1->setChecked(true);
        f.Button2->click();
        QCOMPARE(kitaplar(), 5);
        QVERIFY(boxes->last().text.startsWith(QStringLiteral(
            "5 kitap eklendi (1 tanesi tekrar, yeni kopya olarak).\n0 tekrar atlandı.")));
    }

    // The members' sheet in the books' window has no title column: said in the window,
    // and nothing can be imported.
    void sayfaSecimi() {
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        QVERIFY(f.dosyaAc(liste));
        f.ComboBox1->setCurrentIndex(1);
        QVERIFY2(f.Sayilar->text().startsWith(QStringLiteral("Hiçbir sütun \"Kitap Adı\" alanına "
                                                             "eşlenmedi")),
                 qPrintable(f.Sayilar->text()));
        QVERIFY(!f.Button2->isEnabled());
        QCOMPARE(boxes->count(), 0);

        TIceAktarPenceresi u(iceaktar::Tur::Uye);
        // isVisibleTo asks whether the box would show if the window did. The window is not shown
        // here, so isVisible() would be false whatever the box's own state.
        QVERIFY(!u.CheckBox2->isVisibleTo(&u));
        QVERIFY(u.dosyaAc(liste));
        u.ComboBox1->setCurrentIndex(1);
        // The same file and the same sheet as above, now judged as members: 2 + 1 + 0 + 0 = 3
        // rows.
        QCOMPARE(u.Sayilar->text(), QStringLiteral("3 satır — Yeni: 2   Dosyada tekrar: 1   "
                                                   "Kütüphanede var: 0   Reddedildi: 0"));
        u.Button2->click();
        QCOMPARE(tdb->count(QStringLiteral("uye")), 2);
    }

    void yazilmayanlar_data() {
        QTest::addColumn<QString>("ne");
        QTest::addColumn<QString>("kutu");
        QTest::newRow("vazgeçilir") << QStringLiteral("iptal")
                                    << QStringLiteral("İçe aktarma durduruldu; kütüphaneye hiçbir "
                                                      "şey yazılmadı.");
        QTest::newRow("kilit başka masada")
            << QStringLiteral("kilit")
            << QStringLiteral("İçe aktarma yapılamadı; kütüphaneye hiçbir şey yazılmadı.");
    }
    // The box comes after the transaction has ended (a Debug build stops the program
    // otherwise), and says that nothing was written.
    void yazilmayanlar() {
        // The column ne picks how the import is stopped, kutu is how the box must begin; more
        // detail may follow it.
        QFETCH(QString, ne);
        QFETCH(QString, kutu);
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        QVERIFY(f.dosyaAc(liste));
        std::unique_ptr<LockHeldElsewhere> kilit;
        // Either the progress callback answers false, which cancels, or a second holder keeps the
        // lock so that the write fails. In the first case kilit stays empty and its reset() below
        // does nothing.
        if (ne == QLatin1String("iptal"))
            f.ilerlemeDenetimi = [](int) { return false; };
        else
            kilit = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
        QVERIFY(!f.iceAktar());
        // The lock is let go before the books are counted, so the count tells what the import left
        // behind and does not run into the lock.
        kilit.reset();
        QCOMPARE(kitaplar(), 0);
        QCOMPARE(boxes->count(), 1);
        QVERIFY2(boxes->last().text.startsWith(kutu), qPrintable(boxes->last().text));
        // After a cancel or a failure the file and its preview remain, and the user can try again
        // without choosing anew.
        QVERIFY(f.Button2->isEnabled());
    }

    void kotuDosya() {
        TIceAktarPenceresi f(iceaktar::Tur::Kitap);
        const QString bos = dir->filePath(QStringLiteral("bos.xlsx"));
        // Opening for writing and closing at once leaves a file of zero bytes. The window must
        // turn it down with an error box and keep no path, as if nothing had been chosen.
        QFile d(bos);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.close();
        QVERIFY(!f.dosyaAc(bos));
        QCOMPARE(boxes->errors(), 1);
        QVERIFY2(boxes->last().text.contains(QStringLiteral("boş bir dosya")),
                 qPrintable(boxes->last().text));
        QVERIFY(f.Edit1->text().isEmpty());
        QVERIFY(!f.Button2->isEnabled());
    }

    void disaAktarma_data() {
        QTest::addColumn<QString>("uzanti");
        QTest::newRow("xlsx") << QStringLiteral(".xlsx");
        QTest::newRow("csv") << QStringLiteral(".csv");
    }
    // The member register's grid with its Turkish headers and letters; the staff's
    // rows without their passwords, shown or not.
    void disaAktarma() {
        QFETCH(QString, uzanti);
        // The identity number begins with a zero, which would be lost if either format carried it
        // as a number.
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, tc_no, kayit_tarih) VALUES "
                                 "(3, 'Şükrü Öğüt', '01234567890', '05.03.2026')"));
        // The row was inserted behind the back of the open table, so the table has to be read
        // again before its grid can export it.
        bag->uyetb->Refresh();
        QString istenen;
        // Replaces the save dialog. The ending on the returned path is what differs between the
        // xlsx and csv rows. The hook refers to this test's locals, so it must not be called once
        // the test has returned.
        disaAktarmaYeri = [&](QWidget*, const QString& ad) {
            istenen = ad;
            return dir->filePath(ad + uzanti);
        };
        const QString yol = disaAktar(Form8, Form8->DBGrid1, QStringLiteral("üyeler"));
        QCOMPARE(yol, dir->filePath(QStringLiteral("üyeler") + uzanti));
        QCOMPARE(boxes->last().text, QStringLiteral("1 satır kaydedildi: %1").arg(yol));
        QStringList satirlar;
        // Cells are joined with bars to compare whole rows; the empty phone and address show as
        // bars side by side. Both formats must read back the same.
        for (const tablo::Satir& s : tablo::oku(yol).satirlar)
            satirlar << s.hucreler.join(QLatin1Char('|'));
        QCOMPARE(
            satirlar,
            (QStringList{QStringLiteral("Numara|Ad Soyad|TC Kimlik No|Telefon|Adres|Kayıt Tarihi"),
                         QStringLiteral("3|Şükrü Öğüt|01234567890|||05.03.2026")}));

        // A grid given no columns of its own, beside the staff form's grid with its set-up. The
        // password must stay out of both, so leaving it out cannot rest on how one form arranges
        // its columns.
        ui::DBGrid hepsi;
        hepsi.setDataSource(bag->personel);
        for (ui::DBGrid* izgara : {Form9->DBGrid1, &hepsi}) {
            const disa::Tablo t = izgaradan(izgara);
            QVERIFY(!t.basliklar.isEmpty());
            QVERIFY(t.basliklar.contains(QStringLiteral("Kullanıcı Adı")));
            QVERIFY(!t.basliklar.contains(QStringLiteral("sifre")));
            QVERIFY(!t.basliklar.contains(QStringLiteral("Şifre")));
            // Looks at the values as well as the headers: an encoded Argon2 hash begins with
            // "$argon2", so a password column under some other header would be caught.
            for (int r = 0; r < t.satirSayisi; ++r)
                for (int c = 0; c < t.basliklar.size(); ++c)
                    QVERIFY(!t.deger(r, c).toString().startsWith(QStringLiteral("$argon2")));
        }
        // A folder that cannot be written: said, and no file.
        disaAktarmaYeri = [](QWidget*, const QString&) {
            return QStringLiteral("/yok/liste.xlsx");
        };
        QVERIFY(disaAktar(Form8, Form8->DBGrid1, QStringLiteral("üyeler")).isEmpty());
        QVERIFY(boxes->last().text.startsWith(QStringLiteral("Liste kaydedilemedi.")));
    }
};

// Makes a main() with the application object that widgets need. The .moc include below it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(IceAktarPencereTest)
#include "tst_ice_aktar_pencere.moc"
