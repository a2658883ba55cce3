// A second running copy of the program, for tests that need another process: posts
// loans through the program's own table dataset, one commit each, and prints the
// number of every loan once it is in the file.
//
//   kutuphane-test-yazici DOSYA ADET [--bekle]
//     ADET loans (0: without end, until killed); with --bekle it then prints "bitti"
//     and keeps the file open until a line arrives on standard input.
#include "data/Unit2.h"
#include "platform/db/error.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const int adet = args.at(2).toInt();
    const bool bekle = args.contains(QStringLiteral("--bekle"));
    try {
        Tbag veri(nullptr, args.at(1));
        db::Table* t = veri.islemtb;
        t->Last();
        for (int i = 0; adet == 0 || i < adet; ++i) {
            t->Insert();
            t->FieldByName(QStringLiteral("islem_tarih")).SetAsString(QStringLiteral("17.12.2026"));
            t->FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
            t->FieldByName(QStringLiteral("uye_no")).SetAsInteger(1 + i % 50);
            t->FieldByName(QStringLiteral("kitap_no")).SetAsInteger(1 + i % 70);
            t->FieldByName(QStringLiteral("personel_no")).SetAsInteger(1);
            t->Post();
            std::printf("%d\n", t->FieldByName(QStringLiteral("no")).AsInteger());
            std::fflush(stdout);
        }
        if (bekle) {
            std::printf("bitti\n");
            std::fflush(stdout);
            std::string satir;
            std::getline(std::cin, satir);
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
