#pragma once

#include "WaitUntil.h"

#include "app/ComPortSelection.h"
#include "app/LineSession.h"

#include <optional>

namespace zcv::test {

// A port request of the session, and its answer waited for in the event loop, as a front end
// hears it; nothing when the session refused the request or did not answer in time.
inline std::optional<Result<void>>
awaitPortAnswer(const std::function<bool(QObject* receiver, LineSession::PortAnswer done)>& ask)
{
    QObject receiver;
    std::optional<Result<void>> heard;
    if (!ask(&receiver, [&](const Result<void>& r) { heard = r; }) ||
        !waitUntil([&] { return heard.has_value(); }, 30000)) {
        return std::nullopt;
    }
    return heard;
}

inline std::optional<Result<void>> awaitOpen(LineSession& session, const PortAddress& address)
{
    return awaitPortAnswer([&](QObject* receiver, LineSession::PortAnswer done) {
        session.setAddress(address);
        return session.reopen(receiver, std::move(done));
    });
}

// Waits until the selection has no probe or open to answer: the menu is as the answers left it.
[[nodiscard]] inline bool portsSettled(const ComPortSelection& ports)
{
    return waitUntil([&] { return !ports.pending(); }, 30000);
}

} // namespace zcv::test
