// The program: creates its windows and the data module in order, shows the sign-in
// window and runs until that window is closed. Started from the desktop (--ilk-kurulum)
// in a folder without a library, it first offers to make one.
#include "app/ilk_kurulum.h"
#include "app/olustur.h"
#include "forms/Unit1.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <exception>

int main(int argc, char** argv) {
    ui::Application application(argc, argv);
    // The print preview and the print and file dialogs speak Turkish.
    report::loadTranslations();
    try {
        // Giving up there is no failure: nothing was made and nothing is wrong.
        if (QCoreApplication::arguments().contains(QStringLiteral("--ilk-kurulum")) &&
            !IlkKurulum::gerekirseKur())
            return 0;
        uygulama::olustur();
    } catch (const std::exception& e) {
        return ui::app().fatalStartupError(e);
    }
    Form1->Show();
    const int sonuc = application.exec();
    uygulama::yokEt();
    return sonuc;
}
