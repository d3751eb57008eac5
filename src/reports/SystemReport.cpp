#include "SystemReport.h"

#include "ByteCursor.h"
#include "CellRules.h"

namespace zcv {
namespace {

constexpr char NewFormatPrefix[] = "Zelto-";

constexpr CodeWord WaterModeWords[] = {{0, "Metric"}, {1, "US"}, {2, "Timed"}};
constexpr CodeWord LanguageWords[] = {{0, "English"}, {1, "French"},  {2, "German"},
                                      {3, "Dutch"},   {4, "Spanish"}, {5, "Italian"},
                                      {6, "Finnish"}, {7, "Danish"}};
constexpr CodeWord BusyModeWords[] = {{0, "All"}, {1, "Water"}, {2, "Admix"}};
constexpr CodeWord PreWetModeWords[] = {{0, "Auto"}, {1, "Preset"}};
constexpr CodeWord ControlMethodWords[] = {{0, "Preset"}, {1, "Auto"}, {2, "Calculation"}};
constexpr CodeWord AccessModeWords[] = {{0, "Unlock"}, {1, "lock"}};
constexpr CodeWord ValveWords[] = {{0, "Fine"}, {1, "Coarse"}, {2, "Both"}};

struct ReportLine
{
    int slot; // label and value slot
    CellRule rule;
};

// The report's lines in print order; unlisted codes print as numbers. Slot 4, the password,
// has no line. The comment names what a file written by the backup holds in the slot.
constexpr ReportLine Lines[] = {
    {1, wordCell(WaterModeWords)},      // Water mode (101)
    {2, scaledCell(1000000, 1000)},     // Meter flow (102)
    {3, integerCell()},                 // Meter timeout (103)
    {5, wordCell(LanguageWords)},       // Language (105)
    {6, wordCell(BusyModeWords)},       // Busy mode (106)
    {36, integerCell()},                // Max. recipes (136)
    {7, scaledCell(10)},                // Pre-wet water (107)
    {34, scaledCell(10)},               // Pre-wet target (134)
    {35, wordCell(PreWetModeWords)},    // Pre-wet mode (135)
    {33, integerCell()},                // Pre-wet delay (133)
    {8, integerCell()},                 // First mix time (108)
    {9, integerCell()},                 // Cement timeout (109)
    {10, scaledCell(10)},               // Moisture target (110)
    {11, scaledCell(10)},               // Preset final (111)
    {12, integerCell()},                // Final mix time (112)
    {13, wordCell(ControlMethodWords)}, // Control method (113)
    {14, scaledCell(10)},               // Plus tolerance (114)
    {15, scaledCell(10)},               // Recipe gain (115)
    {16, scaledCell(10)},               // Minus tolerance (116)
    {19, integerCell()},                // Dry weight (119)
    {21, scaledCell(10)},               // Calibration water (121)
    {22, scaledCell(10)},               // Water limit (122)
    {24, integerCell()},                // Batch counter (124)
    {17, scaledCell(10000, 10)},        // Moisture offset (117)
    {18, scaledCell(10000, 10)},        // Moisture gain (118)
    {20, scaledCell(10)},               // Calc. % (120)
    {23, scaledCell(10)},               // Water trim (123)
    {40, integerCell()},                // Cement weight (140)
    {42, scaledCell(10)},               // Temperature (142)
    {43, scaledCell(100)},              // Temperature coeff. (143)
    {46, integerCell()},                // Calibration Type (146), current layout only
    {25, integerCell()},                // Gain (125)
    {26, integerCell()},                // Upper control threshold (126)
    {27, integerCell()},                // Lower control threshold (127)
    {28, scaledCell(10)},               // Valve On/Off time (128)
    {29, scaledCell(10)},               // Fine valve tolerance (129)
    {30, scaledCell(10)},               // In-flight (130)
    {31, integerCell()},                // Averaging time (131)
    {38, integerCell()},                // Mix extension (138)
    {37, wordCell(AccessModeWords)},    // Access mode (137)
    {44, wordCell(ValveWords)},         // Valve - Pre-wet (144)
    {45, wordCell(ValveWords)},         // Valve - Final-wet (145)
    {32, scaledCell(10)},               // Samples (132)
    {39, integerCell()},                // Cycle loops (139)
    {41, integerCell()},                // Address (141)
};
constexpr int CurrentFormatOnlySlot = 46;

} // namespace

std::optional<SystemBackup> readSystemBackup(QByteArrayView file)
{
    SystemBackup backup;
    ByteCursor in(file);

    // Labels end after their TAB; the "@" ends the last one. The header line has no treatment
    // of its own: it becomes the start of label 1.
    int slot = 0;
    bool markerMet = false;
    while (!markerMet) {
        QByteArray label;
        while (true) {
            if (in.atEnd()) {
                return std::nullopt;
            }
            const char c = in.next();
            if (c == '@') {
                markerMet = true;
                break;
            }
            label.append(c);
            if (label == NewFormatPrefix) {
                backup.NewFormat = true;
            }
            if (c == '\t') {
                break;
            }
        }
        if (slot < SystemBackup::SlotCount) {
            backup.labels[slot] = label;
        }
        ++slot;
    }
    in.skipLine();

    // Fields beyond the 46 slots are not read.
    const QList<QByteArray> fields = splitValueFields(in.rest());
    for (int k = 0; k < SystemBackup::SlotCount && k < fields.size(); ++k) {
        backup.values[k] = readFieldValue(fields[k]);
    }

    if (backup.NewFormat) {
        backup.labels[45] = "Calibration Type\t";
    }
    return backup;
}

QByteArray writeSystemReport(const SystemBackup& backup, bool decimalComma)
{
    QByteArray report;
    for (const ReportLine& line : Lines) {
        if (line.slot == CurrentFormatOnlySlot && !backup.NewFormat) {
            continue;
        }
        report += backup.labels[line.slot - 1];
        report += cellText(backup.values[line.slot - 1], line.rule, backup.NewFormat, decimalComma);
        report += "\r\n";
    }
    return report;
}

std::optional<QByteArray> systemReport(QByteArrayView file, bool decimalComma)
{
    const auto backup = readSystemBackup(file);
    if (!backup) {
        return std::nullopt;
    }
    return writeSystemReport(*backup, decimalComma);
}

} // namespace zcv
