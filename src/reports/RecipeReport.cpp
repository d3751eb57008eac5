#include "RecipeReport.h"

#include "ByteCursor.h"
#include "CellRules.h"

namespace zcv {
namespace {

constexpr char RecipeNewFormatPrefix[] = "Zelto-";

constexpr CodeWord RecipePreWetModeWords[] = {{0, "Auto"}};
constexpr CodeWord RecipeControlMethodWords[] = {{0, "Preset"}, {1, "Auto"}};

struct ReportRow
{
    int slot; // label slot and value field
    CellRule rule;
};

// The report's rows in print order. The label in each slot comes from the file; the comment
// names what a file written by the backup holds there.
constexpr ReportRow Rows[] = {
    {1, integerCell()},                                      // Recipe No.
    {4, scaledCell(10)},                                     // Pre-wet water
    {21, scaledCell(10)},                                    // Pre-wet target
    {22, wordCell(RecipePreWetModeWords, "Preset")},         // Pre-wet mode
    {20, integerCell()},                                     // Pre-wet delay
    {2, integerCell()},                                      // First Mix Time
    {3, integerCell()},                                      // Cement timeout
    {5, scaledCell(10)},                                     // Moisture target
    {6, scaledCell(10)},                                     // Preset final
    {7, integerCell()},                                      // Final mix time
    {13, wordCell(RecipeControlMethodWords, "Calculation")}, // Control method
    {8, scaledCell(10)},                                     // Plus tolerance
    {10, scaledCell(10)},                                    // Recipe gain
    {9, scaledCell(10)},                                     // Minus tolerance
    {14, integerCell()},                                     // Dry weight
    {16, scaledCell(10)},                                    // Calibration water
    {17, scaledCell(10)},                                    // Water limit
    {19, integerCell()},                                     // Batch counter
    {11, scaledCell(10000, 10)},                             // Moisture offset
    {12, scaledCell(10000, 10)},                             // Moisture gain
    {15, scaledCell(10)},                                    // Calc. %
    {18, scaledCell(10)},                                    // Water trim
    {23, integerCell()},                                     // Cement weight
    {24, scaledCell(10)},                                    // Temperature
    {25, scaledCell(1000)},                                  // Temperature coeff.
    {26, integerCell()}, // Calibration Type, current layout only
};
constexpr int RecipeCurrentFormatOnlySlot = 26;

// The label slot that ends the report always reads cleanly, whatever the file held there.
void setFixedLabel(RecipeBackup& backup)
{
    if (backup.NewFormat) {
        backup.labels[25] = "Calibration Type";
    } else {
        backup.labels[24] = "Temperature Coeff.";
    }
}

} // namespace

std::optional<RecipeBackup> readRecipeBackup(QByteArrayView file)
{
    RecipeBackup backup;
    ByteCursor in(file);

    // A header line stands first only when the file begins with the letter of "Zelto-".
    if (!in.atEnd() && file.front() == RecipeNewFormatPrefix[0]) {
        while (true) {
            if (in.atEnd()) {
                return std::nullopt;
            }
            const char c = in.next();
            if (c == '\r') {
                break;
            }
            backup.header.append(c);
            if (backup.header == RecipeNewFormatPrefix) {
                backup.NewFormat = true;
            }
        }
        in.skipIf('\n');
    }

    // The label line: labels end at a TAB, the line at the "@". In a file from a backup the
    // last label is the line end between the last TAB and the "@".
    int slot = 0;
    QByteArray label;
    while (true) {
        if (in.atEnd()) {
            return std::nullopt;
        }
        const char c = in.next();
        if (c != '\t' && c != '@') {
            label.append(c);
            continue;
        }
        if (slot < RecipeBackup::SlotCount) {
            backup.labels[slot] = label;
        }
        ++slot;
        label.clear();
        if (c == '@') {
            break;
        }
    }
    setFixedLabel(backup);
    in.skipLine();

    const QList<QByteArray> fields = splitValueFields(in.rest());
    const int groupSize = backup.groupSize();
    for (qsizetype first = 0; first < fields.size(); first += groupSize) {
        RecipeBackup::Group group;
        for (int f = 0; f < groupSize && first + f < fields.size(); ++f) {
            group[f] = readFieldValue(fields[first + f]);
        }
        backup.recipes.append(group);
    }
    return backup;
}

QByteArray writeRecipeReport(const RecipeBackup& backup, bool decimalComma)
{
    QByteArray report = backup.header + "\r\n";
    for (const ReportRow& row : Rows) {
        if (row.slot == RecipeCurrentFormatOnlySlot && !backup.NewFormat) {
            continue;
        }
        report += backup.labels[row.slot - 1];
        for (const RecipeBackup::Group& group : backup.recipes) {
            report += '\t';
            report += cellText(group[row.slot - 1], row.rule, backup.NewFormat, decimalComma);
        }
        report += "\r\n";
    }
    return report;
}

std::optional<QByteArray> recipeReport(QByteArrayView file, bool decimalComma)
{
    const auto backup = readRecipeBackup(file);
    if (!backup) {
        return std::nullopt;
    }
    return writeRecipeReport(*backup, decimalComma);
}

} // namespace zcv
