#pragma once

#include <QString>

#include <exception>

namespace zcv::cli {

// zcv's exit status.
enum ExitStatus : int {
    ExitSuccess = 0,   // the job ended with its success text
    ExitJobFailed = 1, // the job ended with any other text, or could not start
    ExitUsage = 2,     // the command line was wrong
};

// A mistake on the command line; zcv prints the message on standard error and exits 2.
class UsageError : public std::exception
{
public:
    explicit UsageError(QString message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return "usage error"; }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace zcv::cli
