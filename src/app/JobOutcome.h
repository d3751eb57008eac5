#pragma once

#include <QString>

namespace zcv {

// How a job ended: whether it did what it was asked, and the text it ended with on the status
// line. Front ends decide from it what follows (the exit status of zcv, the next run of a
// restore); nothing reads the status line back.
struct JobOutcome
{
    bool succeeded = false;
    QString text;

    static JobOutcome success(const QString& text) { return {true, text}; }
    static JobOutcome failure(const QString& text) { return {false, text}; }
};

} // namespace zcv
