#include "testsupport.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <sqlite3.h>
#include <stdexcept>

TestDb::TestDb(bool chdir) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    sema::olustur(path());
    if (chdir) {
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
}

TestDb::~TestDb() {
    if (!oldCwd_.isEmpty())
        QDir::setCurrent(oldCwd_);
}

void TestDb::exec(const QString& sql, const QVariantList& values) const {
    db::Connection other;
    other.Open(path());
    db::runStatement(&other, sql, {}, values);
}

QVariant TestDb::scalar(const QString& sql, const QVariantList& values) const {
    db::Connection other;
    other.Open(path());
    QSqlQuery q = db::runStatement(&other, sql, {}, values);
    return q.next() ? q.value(0) : QVariant();
}

int TestDb::count(const QString& table) const {
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

void TestDb::addCategories(const QList<int>& numbers) const {
    for (int n : numbers)
        exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"),
             {n, QStringLiteral("Kategori %1").arg(n)});
}

OtherProcess::OtherProcess(const QString& path) {
    process_.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    if (!process_.waitForStarted())
        throw std::runtime_error("the sqlite3 program does not start");
    run(QStringLiteral(".timeout 200"));
}

OtherProcess::~OtherProcess() {
    process_.write(".quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(1000);
}

QString OtherProcess::run(const QString& sql) {
    static const QByteArray mark = "--hazir--";
    process_.write(sql.toUtf8() + "\n.print " + mark + "\n");
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains(mark)) {
        if (timer.elapsed() > 30000)
            throw std::runtime_error("the sqlite3 program does not answer");
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    errors_ = QString::fromUtf8(process_.readAllStandardError());
    return QString::fromUtf8(out.left(out.indexOf(mark))).trimmed();
}

namespace {
sqlite3* nativeHandle(const db::Connection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}
} // namespace

RefusedCommits::RefusedCommits(const db::Connection& connection) : raw_(nativeHandle(connection)) {
    sqlite3_commit_hook(
        static_cast<sqlite3*>(raw_), [](void*) { return 1; }, nullptr);
}

RefusedCommits::~RefusedCommits() {
    sqlite3_commit_hook(static_cast<sqlite3*>(raw_), nullptr, nullptr);
}

LockHeldElsewhere::LockHeldElsewhere(const QString& path, const db::Connection& waiting)
    : other_(path) {
    sqlite3_busy_timeout(nativeHandle(waiting), 200);
    other_.run(QStringLiteral("BEGIN IMMEDIATE;"));
}

LockHeldElsewhere::~LockHeldElsewhere() {
    other_.run(QStringLiteral("COMMIT;"));
}

QList<PdfPage> readPdf(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "pdftotext:" << p.readAllStandardError();
        return {};
    }
    constexpr double mm = 25.4 / 72;
    QList<PdfPage> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(PdfPage());
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const auto a = xml.attributes();
            Word w;
            w.left = a.value(QLatin1String("xMin")).toDouble() * mm;
            w.top = a.value(QLatin1String("yMin")).toDouble() * mm;
            w.right = a.value(QLatin1String("xMax")).toDouble() * mm;
            w.bottom = a.value(QLatin1String("yMax")).toDouble() * mm;
            w.text = xml.readElementText();
            pages.last().append(w);
        }
    }
    return pages;
}

namespace {
bool near(double a, double b, double tolerance) {
    return qAbs(a - b) <= tolerance;
}
} // namespace

bool hasText(const PdfPage& page, const QString& text, double left, double top, double tolerance) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const Word& first : page) {
        if (first.text != parts.first() || !near(first.left, left, tolerance) ||
            !near(first.top, top, tolerance))
            continue;
        double right = first.right;
        bool whole = true;
        for (qsizetype i = 1; whole && i < parts.size(); ++i) {
            whole = false;
            for (const Word& w : page) {
                if (w.text == parts[i] && near(w.top, first.top, tolerance) &&
                    w.left > right - 0.1 && w.left < right + 3) {
                    right = w.right;
                    whole = true;
                    break;
                }
            }
        }
        if (whole)
            return true;
    }
    return false;
}

int occurrences(const PdfPage& page, const QString& word) {
    return static_cast<int>(
        std::count_if(page.begin(), page.end(), [&](const Word& w) { return w.text == word; }));
}

QString dump(const PdfPage& page) {
    QStringList out;
    for (const Word& w : page)
        out << QStringLiteral("%1@%2,%3").arg(w.text).arg(w.left, 0, 'f', 2).arg(w.top, 0, 'f', 2);
    return out.join(QLatin1Char(' '));
}
