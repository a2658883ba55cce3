#pragma once

#include <QPointer>
#include <functional>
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
    explicit WriteTransaction(Connection* connection);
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

private:
    void rollback();

    Connection* connection_;
    bool open_ = false;
    bool guarded_ = false;
    std::vector<std::function<void()>> undo_;
};

} // namespace db
