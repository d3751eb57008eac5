/*
 * Holds the text of two Recipes.ZC5 and System.ZC5 pairs as byte constants, one pair of a current
 * unit and one of an earlier unit, and joins them into whole files. Each file is a header line, a
 * line of tab-separated names, the marker line and then the values, with CRLF after every line.
 * The pieces stay separate, so a test can exchange one line and join the rest itself. writePair
 * then puts the two texts, changed or not, into a folder under their file names.
 */
#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QString>

namespace zcv::test {

// Backup pairs as the backup writes them, line by line, for the tests of the edits.
namespace pair {

// Recipes.ZC5 of a current unit: recipes 1, 5 and 7. Recipe 1 holds "007" as the unit sent it;
// recipe 7 ends after 20 values, where the unit answered "?12".
inline const QByteArray CurrentHeader = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n";
// 26 names, the first for the recipe number. A tab follows the last name too, so splitting at tabs
// leaves one more piece than there are names; the recipe lines below have no such closing tab.
inline const QByteArray CurrentRecipeLabels =
    "Recipe No.\tFirst Mix Time\tCement timeout\tPre-wet water\tMoisture target\tPreset final\t"
    "Final mix time\tPlus tolerance\tMinus tolerance\tRecipe gain\tMoisture offset\t"
    "Moisture gain\tControl method\tDry weight\tCalc. %\tCalibration water\tWater limit\t"
    "Water trim\tBatch counter\tPre-wet delay\tPre-wet target\tPre-wet mode\tCement weight\t"
    "Temperature\tTemperature coeff.\tCalibration Type\t\r\n";
inline const QByteArray Marker = "@\r\n";
// Apart from the last value, 1 in both, every column differs from recipe 5, so a value taken from
// the wrong recipe shows: Moisture offset is -1990 here and -2000 there. "007" equals 7 as a
// number but not as bytes, so parsing and rewriting it changes the file.
inline const QByteArray CurrentRecipe1 =
    "1\t007\t21\t31\t65\t81\t91\t6\t7\t101\t-1990\t410\t2\t510\t51"
    "\t1\t990\t1\t13\t4\t41\t0\t310\t21\t3\t1\r\n";
inline const QByteArray CurrentRecipe5 =
    "5\t10\t20\t30\t60\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50"
    "\t0\t999\t0\t12\t3\t40\t1\t300\t20\t2\t1\r\n";
// With the recipe number the line has 21 fields and stops at Pre-wet target, 40. The last five
// names, Pre-wet mode to Calibration Type, get no value and no tabs in their place.
inline const QByteArray CurrentRecipe7 =
    "7\t10\t20\t30\t60\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50"
    "\t0\t999\t0\t12\t3\t40\r\n";
// Joined when the program initialises, so the recipes it is built from must stay defined above it.
inline const QByteArray CurrentRecipeValues = CurrentRecipe1 + CurrentRecipe5 + CurrentRecipe7;

// System.ZC5 of the same unit: 46 values, the password 1234.
inline const QByteArray CurrentSystemLabels =
    "Water mode\tMeter flow\tMeter timeout\tPassword\tLanguage\tBusy mode\tPre-wet water\t"
    "First mix time\tCement timeout\tMoisture target\tPreset final\tFinal mix time\t"
    "Control method\tPlus tolerance\tRecipe gain\tMinus tolerance\tMoisture offset\t"
    "Moisture gain\tDry weight\tCalc. %\tCalibration water\tWater limit\tWater trim\t"
    "Batch counter\tGain\tUpper control threshold\tLower control threshold\tValve On/Off time\t"
    "Fine valve tolerance\tIn-flight\tAveraging time\tSamples\tPre-wet delay\tPre-wet target\t"
    "Pre-wet mode\tMax. recipes\tAccess mode\tMix extension\tCycle loops\tCement weight\t"
    "Address\tTemperature\tTemperature coeff.\tValve - Pre-wet\tValve - Final-wet\t"
    "Calibration Type\t\r\n";
// Values belong to names by position alone, and the order is not that of the recipe names: Recipe
// gain, 100, stands here between Plus tolerance and Minus tolerance, both 5. This line does close
// with a tab, as its names do.
inline const QByteArray CurrentSystemValues =
    "1\t1500\t30\t1234\t0\t1\t200\t10\t20\t55\t70\t80\t1\t5\t100\t5\t-2000\t400\t500\t50\t0\t999"
    "\t0\t12\t3\t40\t1\t300\t20\t2\t1\t8\t2\t3\t1\t99\t0\t5\t2\t300\t1\t20\t2\t1\t1\t1\t\r\n";

// An earlier unit ("ZC05 V4.21"): 24 recipe and 45 system names, recipes 2 and 4, moisture
// gain 250 and offset 50 as that generation stores them, "Meter flow" 2.
inline const QByteArray EarlierHeader = "ZC05 V4.21    12/15/26      2:03:53 PM\r\n";
// The current recipe names without Calibration Type: 25 columns with the recipe number.
inline const QByteArray EarlierRecipeLabels =
    "Recipe No.\tFirst Mix Time\tCement timeout\tPre-wet water\tMoisture target\tPreset final\t"
    "Final mix time\tPlus tolerance\tMinus tolerance\tRecipe gain\tMoisture offset\t"
    "Moisture gain\tControl method\tDry weight\tCalc. %\tCalibration water\tWater limit\t"
    "Water trim\tBatch counter\tPre-wet delay\tPre-wet target\tPre-wet mode\tCement weight\t"
    "Temperature\tTemperature coeff.\t\r\n";
// Differs from recipe 4 in every column but Moisture offset and Moisture gain, 50 and 250 in both.
inline const QByteArray EarlierRecipe2 =
    "2\t10\t20\t30\t60\t80\t90\t5\t6\t100\t50\t250\t1\t500\t50\t0"
    "\t999\t0\t12\t3\t40\t1\t300\t20\t2\r\n";
inline const QByteArray EarlierRecipe4 =
    "4\t11\t21\t31\t61\t81\t91\t6\t7\t101\t50\t250\t2\t510\t51\t1"
    "\t990\t1\t13\t4\t41\t0\t310\t21\t3\r\n";
inline const QByteArray EarlierRecipeValues = EarlierRecipe2 + EarlierRecipe4;
inline const QByteArray EarlierSystemLabels =
    "Water mode\tMeter flow\tMeter timeout\tPassword\tLanguage\tBusy mode\tPre-wet water\t"
    "First mix time\tCement timeout\tMoisture target\tPreset final\tFinal mix time\t"
    "Control method\tPlus tolerance\tRecipe gain\tMinus tolerance\tMoisture offset\t"
    "Moisture gain\tDry weight\tCalc. %\tCalibration water\tWater limit\tWater trim\t"
    "Batch counter\tGain\tUpper control threshold\tLower control threshold\tValve On/Off time\t"
    "Fine valve tolerance\tIn-flight\tAveraging time\tSamples\tPre-wet delay\tPre-wet target\t"
    "Pre-wet mode\tMax. recipes\tAccess mode\tMix extension\tCycle loops\tCement weight\t"
    "Address\tTemperature\tTemperature coeff.\tValve - Pre-wet\tValve - Final-wet\t\r\n";
inline const QByteArray EarlierSystemValues =
    "1\t2\t30\t1234\t0\t1\t200\t10\t20\t55\t70\t80\t1\t5\t100\t5\t50\t250\t500\t50\t0\t999\t0\t12"
    "\t3\t40\t1\t300\t20\t2\t1\t8\t2\t3\t1\t99\t0\t5\t2\t300\t1\t20\t2\t1\t1\t\r\n";

inline QByteArray currentRecipes()
{
    return CurrentHeader + CurrentRecipeLabels + Marker + CurrentRecipeValues;
}
inline QByteArray currentSystem()
{
    return CurrentHeader + CurrentSystemLabels + Marker + CurrentSystemValues;
}
inline QByteArray earlierRecipes()
{
    return EarlierHeader + EarlierRecipeLabels + Marker + EarlierRecipeValues;
}
inline QByteArray earlierSystem()
{
    return EarlierHeader + EarlierSystemLabels + Marker + EarlierSystemValues;
}

// Writes a pair into folder; an empty text leaves its file out.
inline void writePair(const QString& folder, const QByteArray& recipes, const QByteArray& system)
{
    // Left out means not written: a Recipes.ZC5 already in the folder stays as it is.
    if (!recipes.isEmpty()) {
        writeFile(QDir(folder).filePath("Recipes.ZC5"), recipes);
    }
    if (!system.isEmpty()) {
        writeFile(QDir(folder).filePath("System.ZC5"), system);
    }
}

} // namespace pair
} // namespace zcv::test
