/*
 * Turns what a grid shows into a table of named columns, asks where it should go, and writes it as
 * a spreadsheet or CSV file. The grid form of disaAktar builds the table with izgaradan and hands
 * it to the table form, which asks for the path through disaAktarmaYeri, settles overwriting,
 * writes, and reports. An empty path means nothing was saved.
 */
#include "forms/disa_aktar_komutu.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::function<QString(QWidget*, const QString&)> disaAktarmaYeri = [](QWidget* parent,
                                                                      const QString& onerilenAd) {
    ui::app().beforeWait(QStringLiteral("dosya kaydetme penceresi"));
    QString secilen;
    // The replacing of a file already there is asked after this, once, also for the
    // name the ending is added to here (which the dialog never saw).
    QString yol = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Listeyi kaydet"),
        QDir::home().filePath(onerilenAd + QStringLiteral(".xlsx")),
        QStringLiteral("Excel çalışma kitabı (*.xlsx);;CSV dosyası (*.csv)"), &secilen,
        QFileDialog::DontConfirmOverwrite);
    if (yol.isEmpty())
        return yol;
    // The chosen filter matters just for a name with neither ending: "liste" under the CSV filter
    // becomes "liste.csv", while "liste.xlsx" typed there stays as it is.
    const bool csv = secilen.contains(QLatin1String("*.csv"));
    const QString uzanti = csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    if (!yol.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) &&
        !yol.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        yol += uzanti;
    return yol;
};

disa::Tablo izgaradan(ui::DBGrid* izgara) {
    db::DataSet* veri = izgara->dataModel()->dataSet();
    // A closed dataset gives an empty table rather than an error.
    if (!veri || !veri->Active())
        return {};
    QString tablo;
    if (auto* t = qobject_cast<db::Table*>(veri))
        tablo = t->TableName();
    QStringList alanlar;
    const ui::DataSetModel* model = izgara->dataModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        // A column without a field of its own gives its heading instead, so the list keeps one
        // entry per grid column, in the grid's order.
        const int alan = model->fieldIndex(c);
        alanlar << (alan >= 0 ? veri->FieldNames().value(alan)
                              : model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    return disa::veriKumesinden(*veri, alanlar, tablo);
}

QString disaAktar(QWidget* parent, ui::DBGrid* izgara, const QString& onerilenAd) {
    return disaAktar(parent, izgaradan(izgara), onerilenAd);
}

QString disaAktar(QWidget* parent, const disa::Tablo& tablo, const QString& onerilenAd) {
    const QString yol = disaAktarmaYeri(parent, onerilenAd);
    if (yol.isEmpty())
        return {};
    // Nothing there is replaced unless the user says so here; a file that turns up
    // after this answer is left alone (the writer refuses it).
    const QFileInfo bilgi(yol);
    bool ustuneYaz = false;
    // Asked before the overwrite question, because exists() is true for a folder too.
    if (bilgi.isDir()) {
        ui::MessageBox(QStringLiteral("Liste kaydedilemedi.\n\n%1 bir klasör; başka bir ad seçin.")
                           .arg(QDir::toNativeSeparators(yol)),
                       QStringLiteral("Hata"));
        return {};
    }
    // exists() follows a link and is false when its target is gone, so the link itself is asked
    // about as well.
    if (bilgi.exists() || bilgi.isSymLink()) {
        if (ui::MessageBox(QStringLiteral("%1 zaten var.\n\nÜzerine yazılsın mı?")
                               .arg(QDir::toNativeSeparators(yol)),
                           QStringLiteral("Liste kaydedilsin mi"), ui::Buttons::YesNo,
                           ui::Answer::No) != ui::Answer::Yes)
            return {};
        ustuneYaz = true;
    }
    // Both kinds of exception end up in `hata`, so the cursor is restored before a message box
    // waits for the user.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString hata;
    int kisaltilan = 0;
    try {
        kisaltilan = disa::yaz(yol, tablo, ustuneYaz);
    } catch (const db::Error& e) {
        hata = e.message();
    } catch (const std::exception& e) {
        hata = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!hata.isEmpty()) {
        ui::MessageBox(QStringLiteral("Liste kaydedilemedi.\n\n%1").arg(hata),
                       QStringLiteral("Hata"));
        return {};
    }
    // Both values go in with one arg call, so a "%1" within the path is left as it is.
    QString metin = QStringLiteral("%1 satır kaydedildi: %2")
                        .arg(QLocale(QLocale::Turkish).toString(tablo.satirSayisi),
                             QDir::toNativeSeparators(yol));
    if (kisaltilan > 0)
        metin += QStringLiteral("\n\n") + disa::kisaltmaNotu(kisaltilan);
    ui::Info(metin, QStringLiteral("Liste kaydedildi"));
    return yol;
}
