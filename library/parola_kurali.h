#pragma once

// The password rule of the staff register and of the sign-in, in one place. A
// password is stored as its hash, never as typed; the windows only carry out what the
// rule decides.

#include <QString>
#include <QVariant>
#include <optional>

namespace parola {

// The password box of one staff register, across the saves of the row in entry.
class KayitKurali {
public:
    enum class Islem {
        Birak, // write the column as it is: not typed into, or this rule's hash already
        Geri,  // put the stored value back (a new row: none), the box was emptied
        Yaz,   // write `deger` (the hash of the typed text) in its place
    };
    struct Karar {
        Islem islem = Islem::Birak;
        QString deger;
    };

    // Before the row is written. `degisti`: the column was set in this entry;
    // `kutudaki`: what it holds now. A typed text is hashed, even one that looks like
    // a hash; a save retried before the typed text came back (sonra) finds the hash
    // this rule made and leaves it.
    Karar kaydetmeden(bool degisti, const QString& kutudaki);

    // Once a save has been handled: when the column still holds the hash this rule
    // made (the write failed and the row is still in entry), the typed text to put
    // back, so that the box never shows the hash and the next save hashes what the
    // user sees. Nothing after a save that succeeded or a change typed since.
    std::optional<QString> sonra(bool degisti, const QString& kutudaki) const;

    // The row left entry (saved or given up): the last hash is no one's any more.
    void bitti();

private:
    QString ozet_;    // the hash the last save wrote, while the row is in entry
    QString yazilan_; // what was typed for it
};

// What a sign-in makes of one staff row with the typed user name.
struct GirisKarari {
    bool kabul = false;
    // A password still stored as typed (a database filled by other means) and typed
    // right: its hash, to store in its place (none when it could not be made; the
    // next sign-in tries again).
    std::optional<QString> yeniOzet;
};
// `saklanan`: the row's stored password; a null one never signs in.
GirisKarari giris(const QVariant& saklanan, const QString& yazilan);

} // namespace parola
