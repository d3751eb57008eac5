#pragma once

#include <QString>

namespace zcv {

// The source revision of this build ("f3dfe5b1c2a4", "f3dfe5b1c2a4-dirty"), or "" when the
// build did not know it.
const char* sourceRevision();

// What --version prints: "zcv KQ0917 V7.6", and "Source revision: ..." on a second line when
// the revision is known.
QString versionReport(const QString& program);

} // namespace zcv
