#pragma once

#include <QByteArray>
#include <QList>

namespace zcv {

// The texts that mark out a section of the mix log file, shared by its writer and its reader.
namespace mixloglayout {

// Lines 1 and 3 of the banner: "#", 58 "=", "#".
inline constexpr char Rule[] = "#==========================================================#";
// Line 2 of the banner, followed by the version text.
inline constexpr char BannerPrefix[] = "   Zelto-Control V Utilities: ";
// Line 4, followed by the date and the time of the download.
inline constexpr char CreatedPrefix[] = "Mix Log Created: ";

} // namespace mixloglayout

// The column titles of the title line, in the order the download writes them.
const QList<QByteArray>& mixLogColumnTitles();

// The titles the reader and the statistics look for by name.
namespace mixlogcolumn {
inline constexpr char Batch[] = "Batch No./Recipe No. Control Method";
inline constexpr char CalcTarget[] = "Calc Target %";
inline constexpr char Final[] = "Final %";
inline constexpr char TotalWater[] = "Total Water";
} // namespace mixlogcolumn

} // namespace zcv
