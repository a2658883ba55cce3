#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <source_location>
#include <vector>

namespace db {

class Connection;

// Several writes as one. Begins by taking the file's write lock at once (another copy
// writing makes it wait, as any write does, and then fail), so that what it reads
// first cannot change before it writes. Commit writes everything or nothing; a
// transaction that is not committed (an error on the way, an early return) is rolled
// back when it goes out of scope, and the datasets that posted or deleted inside it
// are put back as they were: the row in entry again, with what was typed.
class WriteTransaction {
public:
    // `where` names the place that began it, for the refusal of a wait for a person
    // while it is open.
    explicit WriteTransaction(Connection* connection,
                              std::source_location where = std::source_location::current());
    // A write that changes one row of `table` (`keyColumn` = `key`) and rows that hang
    // on it: on a server, such writes to different rows go on side by side, while
    // writes to the same row, and plain write transactions, still wait for each other.
    // On a file it is the plain one.
    WriteTransaction(Connection* connection, const QString& table, const QString& keyColumn,
                     qint64 key, std::source_location where = std::source_location::current());
    // A write that only adds rows to tables (a list brought in): on a server the row
    // writes above go on beside it, while plain write transactions, and other writes
    // that add, wait for it. On a file it is the plain one.
    struct AddingRows {};
    static constexpr AddingRows addingRows{};
    WriteTransaction(Connection* connection, AddingRows,
                     std::source_location where = std::source_location::current());
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Any failure (the commit's own included) is an Error, after everything has been
    // rolled back.
    void Commit();

    // For datasets: puts them back should the transaction not commit. Run last first.
    void onRollback(std::function<void()> undo);

    // Whether each statement in it is to be guarded (engine::guardStatement), so that a
    // failed one takes back only itself.
    bool guardsStatements() const { return guarded_; }
    // Whether a statement since the last mark may have changed something, so that the
    // mark must move before the next statement; set by each such statement, cleared
    // when the mark is set again or a failed statement has gone back to it.
    bool changedSinceMark() const { return changed_; }
    void changed() { changed_ = true; }
    void marked() { changed_ = false; }

    // The write transactions open on this thread, oldest first. A box or any other wait
    // for a person must find none: while one is open, every other desk's write waits.
    static const std::vector<WriteTransaction*>& openOnThisThread();
    // "Unit10.cpp:186": where it began.
    QString where() const;
    // Rolls it back now, as going out of scope would; a later Commit is an Error.
    void abandon();

private:
    void begin(const std::function<void(QSqlDatabase&)>& start);
    void rollback();
    void closed();

    Connection* connection_;
    std::source_location where_;
    bool open_ = false;
    bool guarded_ = false;
    bool changed_ = false; // the engine sets the first mark when the transaction begins
    std::vector<std::function<void()>> undo_;
};

} // namespace db
