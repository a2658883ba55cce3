#include "platform/dosya/hedef.h"

#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dosya {

namespace {

mode_t kullaniciMaskesi() {
    // umask can only be read by setting it; it is put straight back.
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

QString hataMetni(const QString& yol, const QString& neden) {
    return QStringLiteral("%1 yazılamadı: %2.").arg(QDir::toNativeSeparators(yol), neden);
}

} // namespace

QString yazmaNedeni(int hataNo, const QString& neden) {
    if (hataNo == ENOSPC || hataNo == EDQUOT)
        return QStringLiteral("diskte yer kalmadı; yer açıp yeniden deneyin");
    if (hataNo == EACCES || hataNo == EPERM || hataNo == EROFS)
        return QStringLiteral("bu klasöre yazma izniniz yok");
    return neden;
}

Hedef::Hedef(const QString& yol) : yol_(yol) {
    const QFileInfo bilgi(yol);
    if (!bilgi.dir().exists())
        throw db::Error(hataMetni(yol, QStringLiteral("klasör yok")));
    QTemporaryFile t(bilgi.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(bilgi.fileName())));
    t.setAutoRemove(false);
    if (!t.open()) {
        throw db::Error(hataMetni(
            yol, yazmaNedeni(errno, QStringLiteral("geçici dosya açılamadı: %1").arg(t.errorString()))));
    }
    gecici_ = t.fileName();
    // A temporary file is private (0600); the finished one is an ordinary file of the
    // user's.
    if (::fchmod(t.handle(), 0666 & ~kullaniciMaskesi()) != 0) {
        const int e = errno;
        t.close();
        QFile::remove(gecici_);
        gecici_.clear();
        throw db::Error(hataMetni(yol, yazmaNedeni(e, QStringLiteral("dosya izinleri verilemedi"))));
    }
    t.close();
}

Hedef::~Hedef() {
    if (!yerlesti_ && !gecici_.isEmpty())
        QFile::remove(gecici_);
}

Hedef::Sonuc Hedef::yerlestir(bool ustuneYaz) {
    const QByteArray kaynak = QFile::encodeName(gecici_);
    const QByteArray hedef = QFile::encodeName(yol_);
    if (ustuneYaz) {
        if (::rename(kaynak.constData(), hedef.constData()) != 0)
            throw db::Error(
                hataMetni(yol_, yazmaNedeni(errno, QStringLiteral("dosya adı verilemedi"))));
        yerlesti_ = true;
        return Sonuc::Yerlesti;
    }
    // Named without replacing: a hard link fails when anything is already there, then
    // the private name goes.
    if (::link(kaynak.constData(), hedef.constData()) != 0) {
        const int e = errno;
        if (e == EEXIST)
            return Sonuc::VarOlan;
        if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == EXDEV || e == EMLINK) {
            // Folders without hard links: an exclusive create claims the name, then the
            // whole file takes it.
            const int fd = ::open(hedef.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    return Sonuc::VarOlan;
                throw db::Error(
                    hataMetni(yol_, yazmaNedeni(errno, QStringLiteral("dosya adı verilemedi"))));
            }
            ::close(fd);
            if (::rename(kaynak.constData(), hedef.constData()) != 0) {
                const int e2 = errno;
                ::unlink(hedef.constData());
                throw db::Error(
                    hataMetni(yol_, yazmaNedeni(e2, QStringLiteral("dosya adı verilemedi"))));
            }
            yerlesti_ = true;
            return Sonuc::Yerlesti;
        }
        throw db::Error(hataMetni(yol_, yazmaNedeni(e, QStringLiteral("dosya adı verilemedi"))));
    }
    ::unlink(kaynak.constData());
    yerlesti_ = true;
    return Sonuc::Yerlesti;
}

} // namespace dosya
