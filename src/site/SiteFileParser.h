#pragma once

#include "SiteFile.h"

#include <QString>

namespace zcv {

// The site that text, the contents of the site file at path, describes; path is used for the
// site's folder and in the refusals ("<path>:<line>: <what>", of kind Usage). See SiteFile.h for
// what the file holds.
Result<Site> parseSiteFile(const QString& text, const QString& path);

} // namespace zcv
