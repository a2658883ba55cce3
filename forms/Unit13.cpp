/*
 * Sets up the list of the members with the most loans: a query capped at ten rows and the page
 * that numbers and prints them. The constructor leaves cokcul closed, and that state carries
 * meaning: TForm3 takes a closed dataset as a sign that there is no report to export. Its
 * Button12Click supplies the statement and the values, opens cokcul and shows the preview through
 * QuickRep1.
 */
#include "forms/Unit13.h"
#include "data/Unit2.h"

TForm13* Form13 = nullptr;

TForm13::TForm13(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form13"),
           .caption = QStringLiteral("Form13"),
           .clientWidth = 1158,
           .clientHeight = 500,
           .color = ui::color::buttonFace});

    // Stays closed until a report is asked for; its stored statement is replaced
    // before every opening.
    cokcul = new db::Query(bag->baglanti, this);
    cokcul->setObjectName(QStringLiteral("cokcul"));
    // The cap belongs to the dataset, not to the statement, so it still holds after Button12Click
    // puts in another one. It needs rows sorted by descending count: with 25 borrowing members,
    // the ten highest counts come first and the other 15 are cut off.
    cokcul->SetMaxRecords(10);
    cokcul->SetCommandText(
        QStringLiteral("select uye.ad_soyad, count(islem.uye_no) as toplam from islem, uye "
                       "where islem.uye_no=uye.no group by uye.ad_soyad order by count(*) desc"));
    QuickRep1 = new report::Report(duzen(), this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setDataSet(cokcul);
    DataSource1 = new db::DataSource(cokcul, this);
}

// The detail band finds ad_soyad and toplam by name, so a statement given to cokcul must return
// columns so named. The rank is no column at all but the row's number, which makes it right only
// while the rows arrive sorted by count.
report::Layout TForm13::duzen() {
    using report::BandKind;
    using report::Source;
    const report::Font normal{};
    const report::Font kalin{.bold = true};
    return {
        .name = QStringLiteral("En Çok Kitap Okuyan 10 Üye"),
        .margin = 10,
        .bands = {
            {QStringLiteral("PageHeaderBand1"),
             BandKind::PageHeader,
             10.58,
             {{QStringLiteral("QRLabel1"), Source::Label,
               QStringLiteral("....... YILI .......... AYINDA EN ÇOK KİTAP OKUYAN 10 ÜYEMİZ"),
               kalin, 45.24, 3.18, 99.48, 4.50}}},
            {QStringLiteral("TitleBand1"),
             BandKind::Title,
             10.58,
             {{QStringLiteral("QRSysData2"), Source::Date, {}, normal, 158.75, 4.23, 9.53, 4.50}}},
            {QStringLiteral("ColumnHeaderBand1"),
             BandKind::ColumnHeader,
             10.58,
             {{QStringLiteral("QRLabel2"), Source::Label, QStringLiteral("ÜYENİN ADI SOYADI"),
               kalin, 44.45, 4.23, 33.60, 4.50},
              {QStringLiteral("QRLabel3"), Source::Label, QStringLiteral("OKUDUĞU KİTAP SAYISI"),
               kalin, 114.30, 4.23, 41.28, 4.50}}},
            {QStringLiteral("DetailBand1"),
             BandKind::Detail,
             10.58,
             {{QStringLiteral("QRSysData1"),
               Source::RowNumber,
               {},
               normal,
               2.12,
               2.12,
               15.88,
               4.50},
              {QStringLiteral("QRDBText1"), Source::Field, QStringLiteral("ad_soyad"), normal,
               44.45, 2.12, 15.08, 4.50},
              {QStringLiteral("QRDBText2"), Source::Field, QStringLiteral("toplam"), normal, 114.30,
               2.12, 10.58, 4.50}}},
            {QStringLiteral("SummaryBand1"), BandKind::Summary, 10.58, {}},
            {QStringLiteral("PageFooterBand1"), BandKind::PageFooter, 10.58, {}},
        }};
}
