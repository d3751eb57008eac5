#pragma once

#include <QString>

namespace zcv {

// Settings files in the classic profile format: "[Section]" lines, then "key=value" lines.
// Sections and keys match without regard to case; whatever else the file holds is kept.

// The value of key in section, or the empty text when the file, the section or the key is
// missing. Blanks around the value and one pair of enclosing quotes are removed; at most 149
// characters come back.
QString ReadIniValue(const QString& section, const QString& key, const QString& file);

// Sets key in section to value, creating the file's folder, the file, the section or the key
// as needed.
// Returns false when the file could not be written.
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& file);

// Removes key from section; a file without it is left untouched. Returns false when the file
// could not be written.
bool RemoveIniValue(const QString& section, const QString& key, const QString& file);

} // namespace zcv
