#pragma once

#include "link/CommandReply.h"

#include <QMetaType>
#include <QString>

#include <any>

namespace zcv {

// What kind of failure ended a job. The front ends decide from it what more to say (the hint
// of a unit that did not answer) and zcv its exit status; the text stays the job's own.
enum class FailureKind {
    None,        // the job succeeded
    NoAnswer,    // the unit said nothing at all to a request
    Refused,     // the unit answered with an error code: busy ("?10") or refusing a write
    BadReply,    // a reply came but was no usable one: cut short, without its line end
    WrongUnit,   // the unit cannot take the file ("Please Upgrade ZC05 Unit")
    BadFile,     // a file to read is missing, unreadable, damaged, or no file was named
    DiskWrite,   // a file or folder to write cannot be written
    PortFailed,  // the port is closed, went away, or does not take the command
    FlashFailed, // the flash loader or the restarted unit did not do its part of an upgrade
    Cancelled,   // the user stopped the job or cancelled its file choice
    Declined,    // the user said no to a question the job asked before it began
    Interrupted, // the program is ending (the window closed, Ctrl+C)
};

// A failure's kind with its fixed text for the status line.
struct JobFailure
{
    FailureKind kind = FailureKind::None;
    QString text;
};

// How a job ended: success, possibly with what it found (the compare's values), or a failure
// of a kind with its text. Front ends decide from it what follows (the exit status of zcv, the
// next run of a restore, a hint); nothing reads the status line back.
struct JobOutcome
{
    bool succeeded = false;
    QString text;
    FailureKind kind = FailureKind::None; // None exactly when it succeeded
    // What the job found, for the front end to show; a job documents the type it hands out.
    std::any data{};

    static JobOutcome success(const QString& text, std::any data = {})
    {
        return {true, text, FailureKind::None, std::move(data)};
    }
    static JobOutcome failure(FailureKind kind, const QString& text, std::any data = {})
    {
        return {false, text, kind, std::move(data)};
    }
    static JobOutcome failure(const JobFailure& f) { return failure(f.kind, f.text); }

    // The data as the job's type; null when it handed out none of that type.
    template <typename T> const T* dataAs() const { return std::any_cast<T>(&data); }
};

// The failure kind of an exchange that brought no reply.
inline FailureKind failureOf(NoReply why)
{
    switch (why) {
    case NoReply::NoneAtAll:
        return FailureKind::NoAnswer;
    case NoReply::Stalled:
    case NoReply::Overlong:
        return FailureKind::BadReply;
    case NoReply::PortGone:
        return FailureKind::PortFailed;
    }
    return FailureKind::BadReply;
}

// What a front end adds after a failure of this kind; empty when the text says enough.
QString failureHint(FailureKind kind);

} // namespace zcv

Q_DECLARE_METATYPE(zcv::FailureKind)
