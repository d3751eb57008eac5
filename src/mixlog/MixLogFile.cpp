#include "MixLogFile.h"

#include "app/Locale.h"
#include "app/RunState.h"

#include <QList>

namespace zcv::mixlogfile {
namespace {

const QByteArray Rule = '#' + QByteArray(58, '=') + '#';

const QList<QByteArray> ColumnTitles{
    "Batch No./Recipe No. Control Method",
    "Dry Moisture %",
    "Calc Target %",
    "Final %",
    "Water/Cement",
    "Pre-wet water",
    "Calc Water",
    "Total Water",
    "Trim Water",
    "Mix Time",
    "Dry Weight",
    "Moisture Gain",
    "Moisture Offset",
    "Dry Unscaled",
    "Calc Target Unscaled",
    "Final Unscaled",
    "Dry Deviation Unscaled",
    "Wet Deviation Unscaled",
    "Dry Deviation %",
    "Wet Deviation %",
};

} // namespace

QByteArray sectionHead(const QDateTime& created, const QLocale& locale)
{
    QByteArray head;
    head += Rule + LineEnd;
    head += QByteArray("   Zelto-Control V Utilities: ") + AppVersionText + LineEnd;
    head += Rule + LineEnd;
    head += "Mix Log Created: " + shortDateText(locale, created.date()).toLatin1() + "  " +
            longTimeText(locale, created.time()).toLatin1() + LineEnd;
    head += LineEnd;
    head += ColumnTitles.join('\t') + '\r';
    return head;
}

QByteArray RecordLines::take(QByteArrayView bytes)
{
    QByteArray lines;
    for (const char c : bytes) {
        if (c == '\r') {
            lines += current_ + LineEnd;
            current_.clear();
        } else {
            current_.append(c);
        }
    }
    return lines;
}

} // namespace zcv::mixlogfile
