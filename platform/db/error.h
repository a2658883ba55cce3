#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the data layer. The message is meant for the user: it is what
// the standard error box shows.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace db
