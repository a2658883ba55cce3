#pragma once

// The command line of our tools: Qt's parser underneath, with a Turkish help text and
// the same treatment of --help and of mistakes in every tool.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace dosya {
class Hedef;
}

namespace secenekler {

// Every tool's exit statuses besides 0 (done): a failure or a wrong command line, and a
// target that is already there and was left untouched.
constexpr int kHata = 1;
constexpr int kVarOlan = 2;

// Writes to standard error at once (the tools report everything there).
void yaz(const QString& metin);

// Whether something is at `yol` already: a file, a folder, or a link (even a broken
// one), none of which a tool writes over.
bool var(const QString& yol);

// A test hook, for the tests of two runs at once and of a run killed midway: with
// KUTUPHANE_DENEME_DURAK set to "ADIM:YOL", a tool reaching the step named ADIM makes
// the file YOL and waits (a minute at most) until it is gone. Unset, it does nothing.
// The steps: "yerlestirmeden-once" (the PDF written whole, not yet under its name) and
// "kayittan-once" (the PDF in place, the letters not yet recorded).
void durak(const QString& adim);

// Writes a tool's PDF into `yer`'s private file through `yaz` (given its path); a
// failure names the target, not the private file.
void pdfYaz(dosya::Hedef& yer, const std::function<void(const QString&)>& yaz);

class Ayristirici {
public:
    // `program` is the name shown in the usage line, `aciklama` the lines under it.
    Ayristirici(QString program, QString aciklama);

    void secenekEkle(const QCommandLineOption& secenek);
    // A positional argument that must be given exactly once, in the order added.
    void konumsalEkle(const QString& ad, const QString& aciklama);

    // Reads the program's arguments (the first one is the program itself). Returns
    // nothing when the program should go on; otherwise the exit status to end with:
    // 0 after --help (the help on standard output), 1 after a mistake (the message and
    // the help on standard error).
    std::optional<int> ayristir(const QStringList& argumanlar);

    bool verildi(const QString& ad) const { return parser_.isSet(ad); }
    QString deger(const QString& ad) const { return parser_.value(ad); }
    QStringList konumsallar() const { return parser_.positionalArguments(); }

    QString yardimMetni() const;
    // Reports a mistake on the command line: the message, then the help; returns 1.
    int hata(const QString& mesaj) const;

private:
    std::optional<QString> degerHatasi(const QStringList& argumanlar) const;

    QString program_;
    QString aciklama_;
    QCommandLineParser parser_;
    QList<QCommandLineOption> secenekler_;
    QList<std::pair<QString, QString>> konumsallar_;
    QCommandLineOption yardim_;
};

} // namespace secenekler
