/*
 * Makes the program's windows and data module behind global pointers and releases them again.
 * Order matters: the main window comes first, then bag, whose connection is handed to Form1->kisi,
 * then the other windows. A failed start and a normal end both release through yokEt.
 */
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit11.h"
#include "forms/Unit12.h"
#include "forms/Unit13.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "library/odunc.h"
#include "platform/ui/application.h"

#include <QtGlobal>

// The pictures are compiled into the library; a static library needs them named.
static void resimleriYukle() {
    // Must stay outside any namespace: the macro declares a function, which would otherwise be
    // looked for inside that namespace.
    Q_INIT_RESOURCE(resources);
}

namespace uygulama {

void olustur() {
    resimleriYukle();
    try {
        // The first window made is the main window: closing it ends the program.
        Form1 = new TForm1;
        ui::app().setMainForm(Form1);
        bag = new Tbag;
        odunc::elIleYazilanlar(*bag->islemtb, bag->baglanti);
        Form1->kisi->setConnection(bag->baglanti);
        Form3 = new TForm3;
        Form4 = new TForm4;
        Form5 = new TForm5;
        Form6 = new TForm6;
        Form7 = new TForm7;
        Form8 = new TForm8;
        Form9 = new TForm9;
        Form10 = new TForm10;
        Form11 = new TForm11;
        Form12 = new TForm12;
        Form13 = new TForm13;
    } catch (...) {
        yokEt();
        throw;
    }
}

void yokEt() {
    // Takes the pointer by reference and nulls it, so a second yokEt deletes nothing.
    auto sil = [](auto*& p) {
        delete p;
        p = nullptr;
    };
    sil(Form13);
    sil(Form12);
    sil(Form11);
    sil(Form10);
    sil(Form9);
    sil(Form8);
    sil(Form7);
    sil(Form6);
    sil(Form5);
    sil(Form4);
    sil(Form3);
    // Goes before bag, whose connection its kisi was given.
    sil(Form1);
    sil(bag);
    oturum_personel_no = 0;
}

} // namespace uygulama
