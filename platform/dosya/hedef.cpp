#include "platform/dosya/hedef.h"

#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dosya {

namespace {

QString hataMetni(const QString& yol, const QString& neden) {
    return QStringLiteral("%1 yazılamadı: %2.").arg(QDir::toNativeSeparators(yol), neden);
}

QString sistemHatasi(int hataNo) {
    return yazmaNedeni(hataNo, QStringLiteral("sistem hatası %1").arg(hataNo));
}

// Writes all of `veri` to `fd`; 0, or the errno of the write that failed.
int hepsiniYaz(int fd, const char* veri, qint64 boy) {
    while (boy > 0) {
        const ssize_t n = ::write(fd, veri, static_cast<size_t>(boy));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        veri += n;
        boy -= n;
    }
    return 0;
}

} // namespace

QString yazmaNedeni(int hataNo, const QString& neden) {
    switch (hataNo) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("diskte yer kalmadı; yer açıp yeniden deneyin");
    case EFBIG:
        return QStringLiteral("dosya bu diskin ya da sistemin izin verdiği boydan büyük");
    case EACCES:
    case EPERM:
        return QStringLiteral("bu klasöre yazma izniniz yok");
    case EROFS:
        return QStringLiteral("disk yalnızca okunabilir");
    case EIO:
        return QStringLiteral("disk okunamadı ya da çıkarıldı");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("klasör yok");
    case EISDIR:
        return QStringLiteral("bu adda bir klasör var");
    case ENAMETOOLONG:
        return QStringLiteral("dosyanın adı çok uzun");
    default:
        return neden;
    }
}

// The private file as a device: writes are gathered (a PDF writer sends many small
// ones) and go to the file in large pieces, the last at kapat(); the first failure is
// kept for kapat() (a PDF writer does not look at what its device says). What is
// gathered when the Hedef goes unplaced is dropped with the file.
class Akis : public QIODevice {
public:
    Akis(int fd, int& hata) : fd_(fd), hata_(hata) { open(QIODevice::WriteOnly | Unbuffered); }

    void bosalt() {
        if (hata_ == 0 && !tampon_.isEmpty())
            hata_ = hepsiniYaz(fd_, tampon_.constData(), tampon_.size());
        tampon_.clear();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* veri, qint64 boy) override {
        if (hata_ != 0)
            return -1;
        tampon_.append(veri, boy);
        if (tampon_.size() >= (1 << 16))
            bosalt();
        return hata_ != 0 ? -1 : boy;
    }

private:
    int fd_;
    int& hata_;
    QByteArray tampon_;
};

Hedef::Hedef(const QString& yol) : yol_(yol) {
    const QFileInfo bilgi(yol);
    if (!bilgi.dir().exists())
        throw db::Error(hataMetni(yol, QStringLiteral("klasör yok")));
    static const char harfler[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int hata = EEXIST;
    for (int deneme = 0; deneme < 100 && hata == EEXIST; ++deneme) {
        QString ek;
        for (int i = 0; i < 6; ++i)
            ek += QLatin1Char(
                harfler[QRandomGenerator::system()->bounded(static_cast<int>(sizeof harfler - 1))]);
        const QString ad = bilgi.dir().filePath(QStringLiteral(".%1.%2").arg(bilgi.fileName(), ek));
        // The kernel takes the umask off 0666 itself: reading the umask would mean
        // setting it, which another thread making a file at that moment would feel.
        fd_ = ::open(QFile::encodeName(ad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     0666);
        hata = fd_ < 0 ? errno : 0;
        if (fd_ >= 0)
            gecici_ = ad;
    }
    if (fd_ < 0)
        throw db::Error(hataMetni(
            yol, yazmaNedeni(
                     hata, QStringLiteral("geçici dosya açılamadı (sistem hatası %1)").arg(hata))));
}

Hedef::~Hedef() {
    aygit_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    if (!yerlesti_ && !gecici_.isEmpty())
        ::unlink(QFile::encodeName(gecici_).constData());
}

void Hedef::ac() {
    if (fd_ >= 0)
        return;
    fd_ = ::open(QFile::encodeName(gecici_).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0)
        throw db::Error(hataMetni(yol_, sistemHatasi(errno)));
}

void Hedef::yaz(QByteArrayView veri) {
    ac();
    if (const int e = hepsiniYaz(fd_, veri.data(), veri.size()))
        throw db::Error(hataMetni(yol_, sistemHatasi(e)));
}

QIODevice& Hedef::aygit() {
    if (!aygit_) {
        ac();
        aygit_ = std::make_unique<Akis>(fd_, hata_);
    }
    return *aygit_;
}

void Hedef::kapat() {
    if (aygit_)
        static_cast<Akis&>(*aygit_).bosalt();
    aygit_.reset();
    if (hata_ != 0)
        throw db::Error(hataMetni(yol_, sistemHatasi(hata_)));
    if (fd_ < 0)
        return;
    // Some file systems (network ones) only say at the flush that the disk is full.
    const int fd = fd_;
    fd_ = -1;
    int e = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    if (::close(fd) != 0 && e == 0 && errno != EINTR)
        e = errno;
    if (e != 0)
        throw db::Error(hataMetni(yol_, sistemHatasi(e)));
}

Hedef::Sonuc Hedef::yerlestir(bool ustuneYaz) {
    if (yerlesti_ || gecici_.isEmpty())
        throw db::Error(hataMetni(yol_, QStringLiteral("dosya zaten yerleştirildi")));
    kapat();
    const QByteArray kaynak = QFile::encodeName(gecici_);
    const QByteArray hedef = QFile::encodeName(yol_);
    const auto yerlesti = [this, &hedef] {
        yerlesti_ = true;
        // As it stands under its name (the naming changed its ctime).
        if (!kimlik(hedef, kimlik_))
            kimlik_ = {};
        return Sonuc::Yerlesti;
    };
    const auto varOlan = [this, &kaynak] {
        ::unlink(kaynak.constData());
        gecici_.clear();
        return Sonuc::VarOlan;
    };
    if (ustuneYaz) {
        if (::rename(kaynak.constData(), hedef.constData()) != 0)
            throw db::Error(hataMetni(yol_, sistemHatasi(errno)));
        return yerlesti();
    }
    // Named without replacing: a hard link fails when anything is already there (a
    // file, a folder, a link even to nothing), then the private name goes.
    if (::link(kaynak.constData(), hedef.constData()) == 0) {
        ::unlink(kaynak.constData());
        return yerlesti();
    }
    const int e = errno;
    if (e == EEXIST)
        return varOlan();
    if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP && e != EXDEV && e != EMLINK)
        throw db::Error(hataMetni(yol_, sistemHatasi(e)));
    // Folders without hard links: an exclusive create claims the name, then the whole
    // file takes it.
    const int fd = ::open(hedef.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e2 = errno;
        if (e2 == EEXIST)
            return varOlan();
        throw db::Error(hataMetni(yol_, sistemHatasi(e2)));
    }
    ::close(fd);
    if (::rename(kaynak.constData(), hedef.constData()) != 0) {
        const int e2 = errno;
        ::unlink(hedef.constData());
        throw db::Error(hataMetni(yol_, sistemHatasi(e2)));
    }
    return yerlesti();
}

bool Hedef::kimlik(const QByteArray& yol, Kimlik& k) {
    struct stat st {};
    if (::lstat(yol.constData(), &st) != 0)
        return false;
    k.aygit = st.st_dev;
    k.dugum = st.st_ino;
    k.boy = st.st_size;
    k.degisme = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    k.yazilma = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

bool Hedef::geriAl() {
    if (!yerlesti_ || kimlik_.dugum == 0)
        return false;
    const QByteArray hedef = QFile::encodeName(yol_);
    Kimlik simdi;
    if (!kimlik(hedef, simdi) || !(simdi == kimlik_))
        return false;
    if (::unlink(hedef.constData()) != 0)
        return false;
    yerlesti_ = false;
    gecici_.clear();
    return true;
}

} // namespace dosya
