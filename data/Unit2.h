#pragma once

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/table.h"

#include <QObject>
#include <memory>
#include <optional>

// The data module: the one connection and the six tables every window shares.
class Tbag : public QObject {
    Q_OBJECT
public:
    // Opens `dosya` (db.mdb in the current directory) and the six tables in their
    // order; any failure is a db::Error. When the folder of `dosya` holds db.baglanti,
    // the database server that file names is opened instead (see baglantiBilgisi).
    explicit Tbag(QObject* parent = nullptr, const QString& dosya = QStringLiteral("db.mdb"));
    ~Tbag() override;

    // The database in use, as the menus show it: the file with its folder, or the
    // server's database (never with a password).
    QString veritabani() const { return veritabani_; }

private:
    std::unique_ptr<db::Connection> baglanti_;
    QString veritabani_;

public:
    db::Connection* const baglanti;
    db::Table* kategoritb;
    db::Table* kitaptb;
    db::Table* uyetb;
    db::Table* personeltb;
    db::Table* islemtb;
    db::DataSource* kategori;
    db::DataSource* kitap;
    db::DataSource* uye;
    db::DataSource* personel;
    db::DataSource* islem;
    db::Table* gorevtb;
    db::DataSource* gorev;
};

extern Tbag* bag;

// The connection file beside `dosya`: its one line, the server's conninfo, without the
// surrounding spaces and blank lines; nothing when there is no such file. A file that
// cannot be read or holds no line, or more than one, or a line that is no connection
// (neither a postgresql:// or postgres:// address nor key=value words such as
// service=NAME), is a db::Error.
std::optional<QString> baglantiBilgisi(const QString& dosya);

// The library's six tables, in their opening order: a db.mdb without any of them is
// some other program's file and is never opened for writing.
QStringList bagTablolari();

// What the library's staff can do about a db.mdb refused for `neden`, to follow the
// refusal's own words (empty when those say it already).
QString dosyaIcinYapilacak(db::FileRefused::Kind neden);
