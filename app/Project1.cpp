// The program: creates its windows and the data module in order, shows the sign-in
// window and runs until that window is closed.
#include "app/olustur.h"
#include "forms/Unit1.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"

#include <exception>

int main(int argc, char** argv) {
    ui::Application application(argc, argv);
    // The print preview and the print and file dialogs speak Turkish.
    report::loadTranslations();
    try {
        uygulama::olustur();
    } catch (const std::exception& e) {
        return ui::app().fatalStartupError(e);
    }
    Form1->Show();
    const int sonuc = application.exec();
    uygulama::yokEt();
    return sonuc;
}
