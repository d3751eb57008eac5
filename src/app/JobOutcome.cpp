/*
 * Turns a job's end into fixed words: a short name for each failure kind, and a longer hint for
 * the one kind whose own text may not tell the user what to check.
 */
#include "JobOutcome.h"

namespace zcv {

QString failureKindName(FailureKind kind)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // kind added without a name here.
    switch (kind) {
    case FailureKind::NoAnswer:
        return QStringLiteral("no-answer");
    case FailureKind::Refused:
        return QStringLiteral("refused");
    case FailureKind::BadReply:
        return QStringLiteral("bad-reply");
    case FailureKind::WrongUnit:
        return QStringLiteral("wrong-unit");
    case FailureKind::BadFile:
        return QStringLiteral("bad-file");
    case FailureKind::DiskWrite:
        return QStringLiteral("disk-write");
    case FailureKind::InUse:
        return QStringLiteral("in-use");
    case FailureKind::PortFailed:
        return QStringLiteral("port-failed");
    case FailureKind::FlashFailed:
        return QStringLiteral("flash-failed");
    case FailureKind::Cancelled:
        return QStringLiteral("cancelled");
    case FailureKind::Declined:
        return QStringLiteral("declined");
    case FailureKind::Interrupted:
        return QStringLiteral("interrupted");
    case FailureKind::Usage:
        return QStringLiteral("usage");
    }
    // Reached only by a value that matches no case; the caller then gets a null string.
    return {};
}

QString failureHint(const JobOutcome& outcome)
{
    // After a success kind() is an empty optional, which equals no FailureKind, so success needs
    // no check of its own.
    if (outcome.kind() == FailureKind::NoAnswer) {
        // The port opened, so the unit is not at the other end of it or not listening.
        return QStringLiteral("The controller did not answer. Check the cable and the serial "
                              "adapter, and that the controller shows its Start page.");
    }
    return {};
}

} // namespace zcv
