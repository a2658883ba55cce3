#include "library/odunc.h"
#include "data/acik_odunc.h"
#include "data/tarih.h"
#include "library/arama_katlama.h"
#include "library/ayarlar.h"
#include "library/gecikme.h"
#include "library/kod.h"
#include "library/uye_arama.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <string>

namespace odunc {

namespace {

const QString kKitapYok = QStringLiteral("Bu Numarada Bir Kitap Yok!");
const QString kVerilmis = QStringLiteral("Bu Kitap Zaten Ödünç Verilmiş!");
const QString kUyeYok = QStringLiteral("Bu Numarada Bir Üye Yok!");
const QString kVerilmemis =
    QStringLiteral("Bu Kitabın İadesi Olamaz! Bu Kitap Verilmiş Gözükmüyor.");

// The first value of the first row; nothing when there is no row.
std::optional<QVariant> ilk(db::Connection* baglanti, const QString& sql,
                            const QVariantList& degerler) {
    QSqlQuery q = db::runStatement(baglanti, sql, {}, degerler);
    if (!db::nextRow(q))
        return std::nullopt;
    return q.value(0);
}

std::optional<QString> kitapAdi(db::Connection* baglanti, int kitap) {
    const auto ad = ilk(baglanti, QStringLiteral("select ad from kitap where no = ?"), {kitap});
    if (!ad)
        return std::nullopt;
    return ad->toString();
}

std::optional<QString> uyeAdi(db::Connection* baglanti, int uye) {
    const auto ad = ilk(baglanti, QStringLiteral("select ad_soyad from uye where no = ?"), {uye});
    if (!ad)
        return std::nullopt;
    return ad->toString();
}

QString uyeYazisi(int no, const QString& ad) {
    return ad.isEmpty() ? kod::uye(no) : QStringLiteral("%1 (%2)").arg(ad, kod::uye(no));
}

Sonuc ret(Sonuc s, Neden neden, const QString& red, const QString& ayrinti = {}) {
    s.neden = neden;
    s.red = red;
    s.ayrinti = ayrinti;
    return s;
}

// The library's rules on the member's open loans; the refusal when one forbids a new one.
std::optional<Sonuc> kurallar(db::Connection* baglanti, const Sonuc& s, const QDateTime& simdi) {
    const ayarlar::OduncKurallari k = ayarlar::oduncKurallari(baglanti);
    if (k.enCokAcik == 0 && !k.gecikmedeVerme)
        return std::nullopt;
    // The member's row is held before the loans are counted: two desks lending to the
    // same member at once would each count the loans without the other's and both lend
    // past the limit. The other desk waits here and counts again after this commit.
    if (k.enCokAcik > 0)
        db::runStatement(baglanti,
                         db::engine::of(baglanti->database())
                             .lockRowStatement(QStringLiteral("uye"), QStringLiteral("no")),
                         {}, {s.uye});
    int acik = 0;
    bool gecikmis = false;
    QSqlQuery q = db::runStatement(
        baglanti,
        QStringLiteral(
            "select islem_tarih from islem where uye_no = ? and iade_tarih = " ACIK_ODUNC_SQL),
        {}, {s.uye});
    while (db::nextRow(q)) {
        ++acik;
        if (k.gecikmedeVerme && !gecikmis) {
            try {
                gecikmis = gecikme::gecikmis(q.value(0).toString(), simdi);
            } catch (const db::Error&) {
                // A lending date nobody can read says nothing about lateness.
            }
        }
    }
    if (k.enCokAcik > 0 && acik >= k.enCokAcik)
        return ret(s, Neden::EnCok,
                   QStringLiteral("Kütüphane kuralı: bir üyede en çok %1 kitap olabilir; bu "
                                  "üyede %2 kitap var. Yeni kitap vermek için önce birini iade "
                                  "alın.")
                       .arg(k.enCokAcik)
                       .arg(acik));
    if (gecikmis)
        return ret(s, Neden::Gecikmede,
                   QStringLiteral("Kütüphane kuralı: gecikmiş kitabı olan üyeye kitap verilmez "
                                  "(%1 günden uzun süredir iade edilmemiş bir kitabı var). Önce "
                                  "gecikmiş kitabı iade alın.")
                       .arg(gecikme::kIadeGunu));
    return std::nullopt;
}

} // namespace

QString Sonuc::tamMetin() const {
    return ayrinti.isEmpty() ? red : red + QLatin1Char(' ') + ayrinti;
}

Sonuc ver(db::Connection* baglanti, int kitap, int uye, int personel, const QDateTime& simdi,
          const Yazici& yaz) {
    Sonuc s;
    s.kitap = kitap;
    s.uye = uye;
    // The book's row is locked before it is looked at: another desk lending or taking
    // back the same book waits, desks busy with other books do not.
    db::WriteTransaction tx(baglanti, QStringLiteral("kitap"), QStringLiteral("no"), kitap);
    bool verilmis = false;
    {
        QSqlQuery q = db::runStatement(
            baglanti, QStringLiteral("select ad, durum from kitap where no = ?"), {}, {kitap});
        if (!db::nextRow(q))
            return ret(s, Neden::KitapYok, kKitapYok);
        s.baslik = q.value(0).toString();
        verilmis = !q.value(1).isNull() && q.value(1).toInt() == 1;
    }
    const std::optional<QString> ad = uyeAdi(baglanti, uye);
    if (ad)
        s.uyeAdi = *ad;
    if (verilmis) {
        const auto kimde = ilk(baglanti,
                               QStringLiteral("select uye_no from islem where kitap_no = ? and "
                                              "iade_tarih = " ACIK_ODUNC_SQL " order by no"),
                               {kitap});
        const int sahibi = kimde ? kimde->toInt() : 0;
        if (sahibi == uye && ad)
            return ret(s, Neden::BuUyede, kVerilmis,
                       QStringLiteral("Kitap zaten bu üyede. İade almak için masayı Esc ile "
                                      "boşaltıp kitabı yeniden okutun."));
        Sonuc r = ret(s, Neden::BaskaUyede, kVerilmis);
        if (sahibi != 0) {
            const QString sahipAdi = uyeAdi(baglanti, sahibi).value_or(QString());
            r.ayrinti = QStringLiteral("Kitap %1 numaralı üyede: %2.")
                            .arg(sahibi)
                            .arg(uyeYazisi(sahibi, sahipAdi));
        }
        return r;
    }
    if (!ad)
        return ret(s, Neden::UyeYok, kUyeYok);
    if (std::optional<Sonuc> r = kurallar(baglanti, s, simdi))
        return *r;

    const YeniOdunc yeni{kitap, uye, personel, tarih::metin(simdi.date())};
    if (yaz) {
        s.islem = yaz(yeni);
    } else {
        const QList<QVariantList> satir = db::runWrite(
            baglanti,
            QStringLiteral("insert into islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                           "personel_no) values (?, " ACIK_ODUNC_SQL ", ?, ?, ?) returning no"),
            {}, {yeni.tarih, uye, kitap, personel});
        s.islem = satir.isEmpty() ? 0 : satir.first().value(0).toInt();
    }
    db::runWrite(baglanti, QStringLiteral("update kitap set durum = 1 where no = ?"), {}, {kitap});
    tx.Commit();
    return s;
}

Sonuc al(db::Connection* baglanti, int kitap, const QDateTime& simdi) {
    Sonuc s;
    s.kitap = kitap;
    db::WriteTransaction tx(baglanti, QStringLiteral("kitap"), QStringLiteral("no"), kitap);
    // The oldest open loan is the one a return closes, should the book have several.
    bool acik = false;
    {
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("select no, uye_no from islem where "
                           "kitap_no = ? and iade_tarih = " ACIK_ODUNC_SQL " order "
                           "by no"),
            {}, {kitap});
        acik = db::nextRow(q);
        if (acik) {
            s.islem = q.value(0).toInt();
            s.uye = q.value(1).toInt();
        }
    }
    const std::optional<QString> baslik = kitapAdi(baglanti, kitap);
    if (baslik)
        s.baslik = *baslik;
    if (!acik)
        return baslik ? ret(s, Neden::Verilmemis, kVerilmemis)
                      : ret(s, Neden::KitapYok, kVerilmemis,
                            QStringLiteral("Bu numarada bir kitap da yok."));
    s.uyeAdi = uyeAdi(baglanti, s.uye).value_or(QString());

    db::runWrite(baglanti,
                 QStringLiteral("update islem set iade_tarih = ?, gunu_dolan = '0' where no = ?"),
                 {}, {tarih::metin(simdi.date()), s.islem});
    db::runWrite(baglanti,
                 QStringLiteral("update kitap set durum = 0 where no = ? and not exists (select 1 "
                                "from islem where kitap_no = ? and iade_tarih = " ACIK_ODUNC_SQL
                                ")"),
                 {}, {kitap, kitap});
    tx.Commit();
    return s;
}

std::optional<QString> bilinmeyen(db::Connection* baglanti, const QVariant& kitap,
                                  const QVariant& uye) {
    // A number as the table would store it; nothing to look up otherwise.
    const auto numara = [](const QVariant& deger) -> std::optional<qlonglong> {
        if (deger.isNull())
            return std::nullopt;
        const QString metin = deger.toString().trimmed();
        bool sayi = false;
        const qlonglong no = metin.toLongLong(&sayi);
        return sayi ? std::optional<qlonglong>(no) : std::nullopt;
    };
    const auto yok = [&](const QString& tablo, qlonglong no) {
        return !ilk(baglanti, QStringLiteral("select 1 from %1 where no = ?").arg(tablo), {no});
    };
    if (const auto no = numara(kitap); no && yok(QStringLiteral("kitap"), *no))
        return kKitapYok;
    if (const auto no = numara(uye); no && yok(QStringLiteral("uye"), *no))
        return kUyeYok;
    return std::nullopt;
}

std::optional<Uye> uye(db::Connection* baglanti, int no) {
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("select no, ad_soyad, telefon_no from uye where no = ?"), {},
        {no});
    if (!db::nextRow(q))
        return std::nullopt;
    return Uye{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

QList<AcikOdunc> acikOdunclar(db::Connection* baglanti, int uye, const QDateTime& simdi) {
    QList<AcikOdunc> liste;
    QSqlQuery q = db::runStatement(
        baglanti,
        QStringLiteral("select islem.no, islem.kitap_no, kitap.ad, islem.islem_tarih from islem "
                       "left join kitap on kitap.no = islem.kitap_no where islem.uye_no = ? and "
                       "islem.iade_tarih = " ACIK_ODUNC_SQL " order by islem.no"),
        {}, {uye});
    while (db::nextRow(q)) {
        AcikOdunc a;
        a.islem = q.value(0).toInt();
        a.kitap = q.value(1).toInt();
        a.baslik = q.value(2).toString();
        a.verildi = q.value(3).toString();
        try {
            a.gun = tarih::gunFarki(a.verildi, simdi);
            a.gecikmis = gecikme::gecikmis(a.verildi, simdi);
        } catch (const db::Error&) {
            a.gun = -1;
        }
        liste << a;
    }
    return liste;
}

QList<Uye> uyeAra(db::Connection* baglanti, const QString& metin, int enCok) {
    return arama::uyeleriAra(baglanti, metin, enCok);
}

void durumlariEsitle(db::Connection* baglanti, const QVariantList& kitaplar) {
    QList<qlonglong> nolar;
    for (const QVariant& kitap : kitaplar) {
        bool sayi = false;
        const qlonglong no = kitap.isNull() ? 0 : kitap.toLongLong(&sayi);
        if (sayi && !nolar.contains(no))
            nolar << no;
    }
    for (const qlonglong no : nolar) {
        const QVariantList degerler{no, no};
        db::runWrite(baglanti,
                     QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = ? AND (durum IS NULL "
                                    "OR durum <> 1) AND EXISTS (SELECT 1 FROM islem WHERE "
                                    "kitap_no = ? AND iade_tarih = " ACIK_ODUNC_SQL ")"),
                     {}, degerler);
        db::runWrite(baglanti,
                     QStringLiteral("UPDATE kitap SET durum = 0 WHERE no = ? AND durum = 1 AND "
                                    "NOT EXISTS (SELECT 1 FROM islem WHERE kitap_no = ? AND "
                                    "iade_tarih = " ACIK_ODUNC_SQL ")"),
                     {}, degerler);
    }
}

void elIleYazilanlar(db::DataSet& islem, db::Connection* baglanti) {
    // A new loan is stored only whole: a grid, a navigator or a refresh that would store
    // a row in entry before the lending completes it is refused, and the row stays
    // pending with what was typed.
    islem.BeforePost = [](db::DataSet& t) {
        if (t.state() != db::State::Insert)
            return;
        if (t.FieldByName(QStringLiteral("islem_tarih")).AsString().isEmpty() ||
            t.FieldByName(QStringLiteral("personel_no")).IsNull() ||
            t.FieldByName(QStringLiteral("iade_tarih")).AsString().isEmpty())
            throw db::Error(QStringLiteral(
                "Ödünç kaydı tamamlanmadı: tarihi, personel numarası ve iade işareti yok. Kitabı "
                "vermek için \"KİTABI VER\" düğmesine basın; kayıt bekliyor."));
    };
    // A loan changed by hand (its book, its return date, ...) brings the lend status of
    // the books it concerns, before and after, into step in the same write: either both
    // are in the file or neither. The loan's book is also read from the file inside that
    // write, in case another desk changed the loan since this one read it.
    islem.PostInTransaction = [baglanti](db::DataSet& t, const std::function<void()>& yaz) {
        const int kitap = t.FieldIndex(QStringLiteral("kitap_no"));
        // A book or member typed by hand must be one the library has, as when lending.
        const int uye = t.FieldIndex(QStringLiteral("uye_no"));
        const auto yazilan = [&t](int alan) {
            return t.FieldModified(alan) ? t.Fields(alan).Value() : QVariant();
        };
        if (const std::optional<QString> red = bilinmeyen(baglanti, yazilan(kitap), yazilan(uye)))
            throw db::Error(*red);
        // As it will be stored: a typed number is text until then.
        QVariantList kitaplar{t.Fields(kitap).AsString().trimmed()};
        if (t.state() == db::State::Edit) {
            kitaplar << t.OldValue(kitap);
            QSqlQuery q = db::runStatement(
                baglanti, QStringLiteral("SELECT kitap_no FROM islem WHERE no = ?"), {},
                {t.OldValue(t.FieldIndex(QStringLiteral("no")))});
            if (db::nextRow(q))
                kitaplar << q.value(0);
        }
        yaz();
        durumlariEsitle(baglanti, kitaplar);
    };
}

} // namespace odunc
