#pragma once

#include "app/PortAddress.h"
#include "link/Result.h"

#include <QString>

namespace zcv {

// The port of a unit in a site file, in every form that zcv's --port takes: a number 1 to 10
// (COMn, mapped through [Ports] of the settings file when the job opens it), a network address
// (rfc2217://, tcp://, socket://), or any other text as a device path. A number out of range or
// a malformed network address fails as Usage with the reason alone, which the caller puts after
// the file, line and unit.
Result<PortAddress> readUnitPort(const QString& text);

} // namespace zcv
