#pragma once

#include "link/Result.h"

#include <QByteArray>
#include <QString>

namespace zcv {

// Writes bytes to path, replacing a file there only once the new one is complete. A failure is
// of kind DiskWrite: "cannot write <path>: <reason>".
Result<void> writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace zcv
