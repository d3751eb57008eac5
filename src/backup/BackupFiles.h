#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zcv {

inline constexpr char RecipeFileName[] = "Recipes.ZC5";
inline constexpr char SystemFileName[] = "System.ZC5";

// The file's path in the backup folder, joined with the platform's separator.
QString backupFilePath(const QString& folder, const char* fileName);

// Layout of the two backup files. Every line ends in CR LF; the text is 8-bit.
namespace backupfile {

inline constexpr char LineEnd[] = "\r\n";
inline constexpr char MarkerLine[] = "@\r\n";

// The identification reply, the date and the time, each in a print zone of 14 columns.
QByteArray headerLine(const QByteArray& ident, const QDateTime& when, const QLocale& locale);
// "Recipe No." and the first count recipe parameter names, each followed by TAB.
QByteArray recipeLabelLine(int count);
// The first count system parameter names, each followed by TAB.
QByteArray systemLabelLine(int count);
// The recipe number, then TAB and value for each value; no TAB at the end.
QByteArray recipeValueLine(int recipe, const QList<QByteArray>& values);
// Each value followed by TAB.
QByteArray systemValueLine(const QList<QByteArray>& values);

} // namespace backupfile
} // namespace zcv
