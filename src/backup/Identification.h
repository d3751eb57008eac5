#pragma once

#include "app/JobContext.h"

#include <QByteArray>

#include <optional>

namespace zcv {

// Whether the identification reply names a current-generation unit: its last four characters
// read as a number of 5 or more, or as no number at all (an empty reply included).
bool NewUnit(const QByteArray& ident);

struct Identification
{
    QByteArray reply;
    bool gaveUp = false; // the unit answered "?10" to the first request and five retries
    // Why the last request got no reply line; nothing when it got one.
    std::optional<NoReply> missing{};
};

// "*3", retried while the unit answers "?10": each retry is followed by a one-second pause, and
// the fifth retry is the last.
Identification identifyForBackup(JobContext& ctx);

} // namespace zcv
