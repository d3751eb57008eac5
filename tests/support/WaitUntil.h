#pragma once

#include <functional>

namespace zcv::test {

// Runs the event loop until done() holds, asking again after every event that comes (a line
// of output, a byte on a port, a file in a watched folder); false when timeoutMs pass first.
// So done() must turn true through an event that this thread's event loop sees.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

} // namespace zcv::test
