#pragma once

#include "ValueFields.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace zcv {

// A system backup file (System.ZC5) as the system report reads it.
struct SystemBackup
{
    static constexpr int SlotCount = 46;

    bool NewFormat = false; // a label began with "Zelto-"
    // Label slot n at index n - 1, each with the TAB that ended it. Label 1 holds everything
    // before the first TAB: in a file from a backup, the header line and the first name.
    std::array<QByteArray, SlotCount> labels;
    // Value slot k at index k - 1: system parameter 100 + k in a file from a backup.
    std::array<FieldValue, SlotCount> values;
};

// Reads a system backup file: labels up to the "@", then the values after the "@" line.
// Nothing when the file has no "@".
std::optional<SystemBackup> readSystemBackup(QByteArrayView file);

// The report: one line per parameter, label and value text, each line ended by CR LF. The
// password is never written.
QByteArray writeSystemReport(const SystemBackup& backup, bool decimalComma);

// Both steps: the report of a system backup file, nothing when the file has no "@".
std::optional<QByteArray> systemReport(QByteArrayView file, bool decimalComma);

} // namespace zcv
