/*
 * Puts up the database and boxes first and the windows second; teardown destroys the windows while
 * their database is still there.
 */
#include "pencere_testi.h"
#include "app/olustur.h"
#include "data/tarih.h"
#include "forms/Unit1.h"

bool PencereTesti::veritabaniKur(QString* skip, bool motorSatiri) {
    tdb = motorSatiri ? engineDb(true, skip) : std::make_unique<TestDb>(true);
    if (!tdb)
        return false;
    boxes = std::make_unique<uitest::Boxes>();
    return true;
}

void PencereTesti::pencereleriKur(const std::optional<QDateTime>& saat, int personel) {
    // The clock holds its own copy of the time, as it is read after this call returns.
    if (saat)
        tarih::saatiAyarla([an = *saat] { return an; });
    uygulama::olustur();
    if (personel != 0)
        oturum_personel_no = personel;
}

void PencereTesti::kaldir() {
    uygulama::yokEt();
    oturum_personel_no = 0;
    tarih::saatiAyarla(nullptr);
    boxes.reset();
    tdb.reset();
}
