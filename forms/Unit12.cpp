/*
 * Prepares the datasets and the page of a printed list of overdue loans: member, book and loan
 * date. The constructor ties the report to sorgusonuc, whose statement picks the loans flagged in
 * gunu_dolan. No loan is flagged and no page is printed here: TForm3 reaches in through Form12,
 * runs the marking pass in Button9Click, then reopens sorgusonuc and previews it in Button8Click.
 * The pass has to come first, or the list shows the flags as an earlier pass left them.
 */
#include "forms/Unit12.h"
#include "data/Unit2.h"

TForm12* Form12 = nullptr;

TForm12::TForm12(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form12"),
           .caption = QStringLiteral("Form12"),
           .clientWidth = 1082,
           .clientHeight = 500,
           .color = ui::color::buttonFace});

    rapor = new db::Query(bag->baglanti, this);
    rapor->setObjectName(QStringLiteral("rapor"));
    Query1 = new db::Query(bag->baglanti, this);
    Query1->setObjectName(QStringLiteral("Query1"));
    sorgusonuc = new db::Query(bag->baglanti, this);
    sorgusonuc->setObjectName(QStringLiteral("sorgusonuc"));
    QuickRep1 = new report::Report(duzen(), this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setDataSet(sorgusonuc);
    DataSource1 = new db::DataSource(sorgusonuc, this);

    // Both stand open from the start, as the report panel expects; each is run anew
    // before its rows are used, so here only its first block is read, whatever the
    // number of loans.
    sorgusonuc->SetCommandText(sorgu());
    // The switch is on for this opening alone. Button8Click later reopens sorgusonuc with it off,
    // while Button9Click turns it on again for rapor.
    sorgusonuc->SetRestWhenNeeded(true);
    sorgusonuc->Open();
    sorgusonuc->SetRestWhenNeeded(false);
    // This statement over all loans serves the first opening only; Button9Click replaces it with
    // one limited to the open loans.
    rapor->SetCommandText(QStringLiteral("select * from islem"));
    rapor->SetRestWhenNeeded(true);
    rapor->Open();
    rapor->SetRestWhenNeeded(false);
}

// The flag alone selects a loan; no date is compared here. Both joins are inner, so a loan without
// a matching book or member row drops out, and without an "order by" the row order is left to the
// database. The detail band in duzen() asks for ad, ad_soyad and islem_tarih by name, so a renamed
// column must change in both places.
QString TForm12::sorgu() {
    return QStringLiteral("select kitap.ad, uye.ad_soyad, islem.islem_tarih  from islem, uye, "
                          "kitap where islem.gunu_dolan='1' and islem.kitap_no=kitap.no and "
                          "uye.no=islem.uye_no");
}

// A column's heading and its field are separate items that line up only through equal numbers: the
// book title has 76.20 in both bands and the loan date 154.52, so moving a column means changing
// both.
report::Layout TForm12::duzen() {
    using report::BandKind;
    using report::Source;
    const report::Font normal{};
    const report::Font kalin{.bold = true};
    return {
        .name = QStringLiteral("Aldığı Kitabı Gününde Teslim Etmeyenler"),
        .margin = 10,
        .bands = {
            {QStringLiteral("PageHeaderBand1"),
             BandKind::PageHeader,
             10.58,
             {{QStringLiteral("QRLabel1"),
               Source::Label,
               QStringLiteral("Aldığı Kitabı Gününde Teslim Etmeyenler"),
               {.points = 12, .bold = true},
               53.98,
               2.65,
               82.29,
               5.29}}},
            {QStringLiteral("TitleBand1"),
             BandKind::Title,
             10.58,
             {{QStringLiteral("QRLabel5"), Source::Label, QStringLiteral("Raporun Alındığı Gün"),
               normal, 116.42, 2.12, 32.54, 4.50},
              {QStringLiteral("QRSysData2"), Source::Date, {}, normal, 154.52, 2.12, 9.53, 4.50}}},
            {QStringLiteral("ColumnHeaderBand1"),
             BandKind::ColumnHeader,
             10.58,
             {{QStringLiteral("QRLabel2"), Source::Label, QStringLiteral("Üyenin  Adı Soyadı"),
               kalin, 0.00, 2.12, 32.28, 4.50},
              {QStringLiteral("QRLabel3"), Source::Label, QStringLiteral("Kitabın Adı"), kalin,
               76.20, 2.12, 18.79, 4.50},
              {QStringLiteral("QRLabel4"), Source::Label, QStringLiteral("Aldığı Gün"), kalin,
               154.52, 2.12, 17.99, 4.50}}},
            {QStringLiteral("DetailBand1"),
             BandKind::Detail,
             10.58,
             {{QStringLiteral("QRDBText1"), Source::Field, QStringLiteral("ad_soyad"), normal,
               14.82, 4.23, 15.08, 4.50},
              {QStringLiteral("QRDBText2"), Source::Field, QStringLiteral("ad"), normal, 76.20,
               4.23, 3.97, 4.50},
              {QStringLiteral("QRDBText3"), Source::Field, QStringLiteral("islem_tarih"), normal,
               154.52, 4.23, 16.93, 4.50}}},
            {QStringLiteral("SummaryBand1"), BandKind::Summary, 10.58, {}},
            {QStringLiteral("PageFooterBand1"),
             BandKind::PageFooter,
             10.58,
             {{QStringLiteral("QRSysData1"),
               Source::PageNumber,
               {},
               normal,
               175.68,
               4.23,
               12.17,
               4.50}}},
        }};
}
