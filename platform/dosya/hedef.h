#pragma once

// Files the program and its tools write for the user (PDFs, spreadsheets, lists): each
// is written whole under a private name beside its target and only then given the
// target's name, so a reader never sees half a file and two writers never destroy each
// other's work.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <sys/types.h>

class QIODevice;

namespace dosya {

// What a failed write means for the user, in Turkish: a full disk (or quota) said as
// such, a few other causes by name, otherwise `neden`.
QString yazmaNedeni(int hataNo, const QString& neden);

class Hedef {
public:
    // Makes the private file beside `yol` (same folder, so the naming is one step),
    // with the mode a new file of the user's gets there (0666 less the umask). Throws a
    // db::Error with a Turkish message when the folder cannot take it.
    explicit Hedef(const QString& yol);
    // The private file goes unless it was placed.
    ~Hedef();
    Hedef(const Hedef&) = delete;
    Hedef& operator=(const Hedef&) = delete;

    const QString& yol() const { return yol_; }
    // The private file, empty at first: write it by name (a library that opens its
    // own file, or another Hedef's placing over it) or through yaz()/aygit().
    const QString& gecici() const { return gecici_; }

    // Adds `veri` to the end of the private file; a failure (a full disk said as such)
    // is a db::Error.
    void yaz(QByteArrayView veri);
    // The private file as a write-only device, for writers that take one (the PDF
    // writer) and cannot report a failed write: the first one is kept and thrown by
    // yerlestir().
    QIODevice& aygit();

    // Ends the writing through yaz()/aygit(): a failed write kept from aygit(), or a
    // flush the disk refused, is a db::Error here. yerlestir() does it when not done.
    void kapat();

    enum class Sonuc { Yerlesti, VarOlan };
    // Gives the private file the target's name. Without `ustuneYaz` nothing already at
    // the target is ever replaced, even one made a moment ago by another writer: then
    // VarOlan, and the private file is removed. With `ustuneYaz` (the user said yes) an
    // existing file is replaced in one step. Any other failure is a db::Error.
    Sonuc yerlestir(bool ustuneYaz = false);

    // Takes the placed file away again, but only while the target is still the file
    // this Hedef placed (not one put there since by someone else). Says whether it
    // went.
    bool geriAl();
    // Whether the file is in place (and not taken back).
    bool yerlesti() const { return yerlesti_; }

private:
    void ac();

    QString yol_;
    QString gecici_;
    int fd_ = -1;
    int hata_ = 0; // the first failed write through aygit()
    std::unique_ptr<QIODevice> aygit_;
    bool yerlesti_ = false;
    // The placed file as the system knows it: the inode alone is not enough, a file
    // made after ours was removed often gets its number.
    struct Kimlik {
        dev_t aygit = 0;
        ino_t dugum = 0;
        off_t boy = 0;
        long long degisme = 0; // ctime, ns
        long long yazilma = 0; // mtime, ns
        bool operator==(const Kimlik&) const = default;
    };
    static bool kimlik(const QByteArray& yol, Kimlik& k);
    Kimlik kimlik_;
};

} // namespace dosya
