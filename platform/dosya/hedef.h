#pragma once

// Files the program and its tools write for the user (PDFs, spreadsheets, lists): each
// is written whole under a private name beside its target and only then given the
// target's name, so a reader never sees half a file and two writers never destroy each
// other's work.

#include <QString>

namespace dosya {

// What a failed write means for the user, in Turkish: a full disk (or quota) said as
// such, otherwise `neden` (the library's or the system's own words).
QString yazmaNedeni(int hataNo, const QString& neden);

class Hedef {
public:
    // Makes the private file beside `yol` (same folder, so the naming is one step),
    // with the mode a new file of the user's gets (0666 less the umask). Throws a
    // db::Error with a Turkish message when the folder cannot take it.
    explicit Hedef(const QString& yol);
    // The private file goes unless it was placed.
    ~Hedef();
    Hedef(const Hedef&) = delete;
    Hedef& operator=(const Hedef&) = delete;

    const QString& yol() const { return yol_; }
    // Write here (by name, or open it again); it is empty and closed.
    const QString& gecici() const { return gecici_; }

    enum class Sonuc { Yerlesti, VarOlan };
    // Gives the private file the target's name. Without `ustuneYaz` nothing already at
    // the target is ever replaced, even one made a moment ago by another writer: then
    // VarOlan, and the private file is removed. With `ustuneYaz` (the user said yes) an
    // existing file is replaced in one step. Any other failure is a db::Error.
    Sonuc yerlestir(bool ustuneYaz = false);

private:
    QString yol_;
    QString gecici_;
    bool yerlesti_ = false;
};

} // namespace dosya
