#include "testsupport.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QSqlQuery>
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
