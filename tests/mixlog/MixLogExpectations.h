#pragma once

// The mix log file as the technician's tools expect it, restated here rather than taken from
// the utility, so that a change to the layout shows up as a failure.

#include <QByteArray>
#include <QList>

namespace zcv::test {

// Lines 1 to 6 of a section; stamp is the text behind "Mix Log Created: ".
inline QByteArray expectedSectionHead(const QByteArray& stamp)
{
    return "#==========================================================#\r\n"
           "   Zelto-Control V Utilities: KQ0917 V7.6\r\n"
           "#==========================================================#\r\n"
           "Mix Log Created: " +
           stamp +
           "\r\n"
           "\r\n"
           "Batch No./Recipe No. Control Method\tDry Moisture %\tCalc Target %\tFinal %\t"
           "Water/Cement\tPre-wet water\tCalc Water\tTotal Water\tTrim Water\tMix Time\t"
           "Dry Weight\tMoisture Gain\tMoisture Offset\tDry Unscaled\tCalc Target Unscaled\t"
           "Final Unscaled\tDry Deviation Unscaled\tWet Deviation Unscaled\tDry Deviation %\t"
           "Wet Deviation %\r";
}

// Lines 1 to 6 of a section stamped 12/15/26  2:03:53 PM, with a title line of its own.
inline QByteArray sectionHeadWithTitles(const QByteArray& titles)
{
    return "#==========================================================#\r\n"
           "   Zelto-Control V Utilities: KQ0917 V7.6\r\n"
           "#==========================================================#\r\n"
           "Mix Log Created: 12/15/26  2:03:53 PM\r\n"
           "\r\n" +
           titles + "\r";
}

// The record lines of records sent with CR, or CR LF, line ends: with CR LF, each line feed
// opens the next record line and the one behind the last CR is not written.
inline QByteArray expectedRecordLines(const QList<QByteArray>& records, bool crlf)
{
    QByteArray lines;
    for (qsizetype i = 0; i < records.size(); ++i) {
        lines += (crlf && i > 0 ? "\n" : "") + records[i] + "\r\n";
    }
    return lines;
}

} // namespace zcv::test
