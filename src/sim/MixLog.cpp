/*
 * Produces the records of a mix log, either computed from the batch number or read from a text
 * file. Generated values depend on nothing but the batch number and the style, so the same
 * arguments give the same log again. Both ways end in one list of records without line ends.
 */
#include "MixLog.h"

#include <QFile>

#include <utility>

namespace zsim {
namespace {

// A number with two decimals, as the unit prints percentages and ratios.
QByteArray hundredths(int value)
{
    return QByteArray::number(value / 100.0, 'f', 2);
}

QByteArray batchRecord(int batch, MixLogStyle style)
{
    const int recipe = 1 + batch % 10;
    const int dry = 250 + (batch * 37) % 300;     // dry moisture, hundredths of a per cent
    const int target = 650 + (batch * 13) % 120;  // calculated target
    const int reached = target + (batch % 7) - 3; // what the mix reached
    const int water = 800 + (batch * 53) % 900;   // litres, tenths
    const int prewet = (batch % 3) * 50;          // tenths
    const int trim = (batch % 5) - 2;             // tenths
    const char* const methods[] = {"Auto", "Preset", "Calc"};
    QList<QByteArray> fields{
        style.paddedNumbers
            ? QByteArray::number(batch).rightJustified(4, ' ') + '/' +
                  QByteArray::number(recipe).rightJustified(3, ' ') + ' ' + methods[batch % 3]
            : QByteArray::number(batch).rightJustified(4, '0') + '/' +
                  QByteArray::number(recipe).rightJustified(2, '0') + ' ' + methods[batch % 3],
        hundredths(dry),
        hundredths(target),
        hundredths(reached),
        hundredths(40 + batch % 20),
        QByteArray::number(prewet / 10.0, 'f', 1),
        QByteArray::number(water / 10.0, 'f', 1),
        QByteArray::number((water + prewet + trim) / 10.0, 'f', 1),
        QByteArray::number(trim / 10.0, 'f', 1),
        QByteArray::number(60 + batch % 45),
        QByteArray::number(1500 + (batch * 7) % 400),
        QByteArray::number(400 + recipe),
        QByteArray::number(-2000 + recipe),
        QByteArray::number(dry * 4 + 1000),
        QByteArray::number(target * 4 + 1000),
        QByteArray::number(reached * 4 + 1000),
        QByteArray::number(batch % 17),
        QByteArray::number(batch % 11),
        hundredths(batch % 17),
        hundredths(batch % 11),
    };
    if (style.emptyCells) {
        // These are positions in fields above, so adding or moving a cell there means changing
        // them too. Batch 20 loses cells 3 and 7, batch 60 all three; a cleared cell keeps its
        // TAB.
        constexpr int CalcTarget = 2;
        constexpr int Final = 3;
        constexpr int TotalWater = 7;
        for (const auto& [every, field] : {std::pair{4, Final}, {5, TotalWater}, {6, CalcTarget}}) {
            if (batch % every == 0) {
                fields[field].clear();
            }
        }
    }
    return fields.join('\t');
}

} // namespace

MixLogRecords makeMixLog(int count, MixLogStyle style)
{
    MixLogRecords records;
    for (int batch = 1; batch <= count; ++batch) {
        records.append(batchRecord(batch, style));
    }
    return records;
}

bool loadMixLog(const QString& path, MixLogRecords& records, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    QByteArray text = f.readAll();
    // CR LF goes first; otherwise each pair would turn into two LF and leave an empty record
    // between lines.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    // Only one final line end is dropped, so a file ending in two of them still yields an empty
    // last record.
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    // An empty file is an empty log; an empty line inside is an empty record.
    records = text.isEmpty() ? MixLogRecords() : text.split('\n');
    return true;
}

} // namespace zsim
