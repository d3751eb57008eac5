#pragma once

#include "OpenFailure.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace zcv {

// What kind of failure ended a job, or a step of one. The front ends decide from it what more
// to say (the hint of a unit that did not answer) and zcv its exit status; the text stays the
// failure's own.
enum class FailureKind {
    NoAnswer,    // the unit said nothing at all to a request
    Refused,     // the unit answered with an error code: busy ("?10") or refusing a write
    BadReply,    // a reply came but was no usable one: cut short, without its line end
    WrongUnit,   // the unit cannot take the file ("Please Upgrade ZC05 Unit")
    BadFile,     // a file to read is missing, unreadable, damaged, or no file was named
    DiskWrite,   // a file or folder to write cannot be written
    InUse,       // another program holds the backup folder's lock
    PortFailed,  // the port is missing, closed, went away, or does not take the command
    FlashFailed, // the flash loader or the restarted unit did not do its part of an upgrade
    Cancelled,   // the user stopped the job or cancelled its file choice
    Declined,    // the user said no to a question the job asked before it began
    Interrupted, // the program is ending (the window closed, Ctrl+C)
    Usage,       // a file the user wrote for the program is refused before anything starts
};

// A failure's kind with its text, as the user reads it. A port that did not open adds what its
// device told: whose it is, what the system said, so that the user can be told what to do.
struct Failure
{
    Failure(FailureKind failureKind, QString failureText)
        : kind(failureKind), text(std::move(failureText))
    {}
    Failure(FailureKind failureKind, QString failureText, OpenFailure openFailure)
        : kind(failureKind), text(std::move(failureText)), port(std::move(openFailure))
    {}

    FailureKind kind;
    QString text;
    std::optional<OpenFailure> port;
};

// What a fallible function gives back: its value, or the failure in its place. Return a value
// or a Failure{kind, text}; ask ok() before value() or failure(), each of which holds only on
// its own side.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Failure& failure() const { return std::get<1>(state_); }
    FailureKind kind() const { return failure().kind; }
    const QString& text() const { return failure().text; }

private:
    std::variant<T, Failure> state_;
};

// The result of a function that has nothing to give back but its success: `return {};`.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }

    const Failure& failure() const { return failure_.value(); }
    FailureKind kind() const { return failure().kind; }
    const QString& text() const { return failure().text; }

private:
    std::optional<Failure> failure_;
};

} // namespace zcv

Q_DECLARE_METATYPE(zcv::FailureKind)
