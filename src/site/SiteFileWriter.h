#pragma once

#include "SiteFile.h"

namespace zcv {

// The text of a site file for site, made from original, the text the site was read from (empty
// for a new site). What site does not carry stays as it stands: the comments, the blank lines,
// [Site]'s Folder, Retries, Jobs and Fast, each unit's Fast. A unit read from original (its
// SiteUnit::line names its header) keeps its section in its place, with its name, Port, Folder
// and RecipesOnly brought up to date; a unit no longer in site loses its section with the lines
// in it; a new unit (line 0) gets a section at the end. [Site] Name likewise. The line ends are
// the original's.
QString siteFileText(const Site& site, const QString& original);

// Writes siteFileText to path, replacing a file there only by a complete new one. A failure is
// of kind DiskWrite and names the file.
Result<void> saveSiteFile(const Site& site, const QString& original, const QString& path);

} // namespace zcv
