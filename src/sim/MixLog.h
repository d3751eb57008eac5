#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zsim {

// The unit's mix log: one record per mixed batch, kept without line ends. "*4" sends them all
// in one stream.
using MixLogRecords = QList<QByteArray>;

// count records of plausible batches, each with the 20 TAB-separated fields the unit logs.
MixLogRecords makeMixLog(int count);

// Records from a text file, one a line; lines may end in CR, LF or CR LF. False with a reason
// in error when the file cannot be read.
bool loadMixLog(const QString& path, MixLogRecords& records, QString* error);

} // namespace zsim
