#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// One open database file. Datasets and queries run their statements on it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file read-write and shared. A missing or unreadable file
    // is an Error; the file is never created here.
    void Open(const QString& path);
    void Close();
    bool Connected() const;
    const QString& path() const { return path_; }

    QSqlDatabase database() const;

private:
    QString name_;
    QString path_;
};

} // namespace db
