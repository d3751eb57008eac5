#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zsim {

// The unit's mix log: one record per mixed batch, kept without line ends. "*4" sends them all
// in one stream.
using MixLogRecords = QList<QByteArray>;

// How a unit writes its records, where units differ.
struct MixLogStyle
{
    // A few fields are left empty, as a unit does for a value it did not measure: "Final %" of
    // every 4th batch, "Total Water" of every 5th and "Calc Target %" of every 6th.
    bool emptyCells = false;
    // The batch and recipe numbers of the first cell padded with blanks to a fixed width
    // ("   7/  2 Auto") rather than with zeros ("0007/02 Auto").
    bool paddedNumbers = false;
};

// count records of plausible batches, each with the 20 TAB-separated fields the unit logs.
MixLogRecords makeMixLog(int count, MixLogStyle style = {});

// Records from a text file, one a line; lines may end in CR, LF or CR LF. False with a reason
// in error when the file cannot be read.
bool loadMixLog(const QString& path, MixLogRecords& records, QString* error);

} // namespace zsim
