#include "CompareTable.h"

#include "NumberText.h"

namespace zcv {
namespace {

QByteArray csvCell(QByteArray cell)
{
    // Values come from the unit and from a file: one that opens like a formula is kept as
    // text, so that a spreadsheet shows it rather than runs it. Numbers such as "-2000" stay.
    static constexpr QByteArrayView FormulaStarts = "=+-@\t\r";
    if (!cell.isEmpty() && FormulaStarts.contains(cell.front()) &&
        !readDecimal(QString::fromLatin1(cell))) {
        cell.prepend('\'');
    }
    if (cell.contains(',') || cell.contains('"') || cell.contains('\r') || cell.contains('\n')) {
        cell.replace("\"", "\"\"");
        return '"' + cell + '"';
    }
    return cell;
}

QByteArray csvRow(const QList<QByteArray>& cells)
{
    QList<QByteArray> quoted;
    for (const QByteArray& cell : cells) {
        quoted.append(csvCell(cell));
    }
    return quoted.join(',') + "\r\n";
}

} // namespace

QList<QByteArray> compareTableHeader()
{
    return {"Recipe", "Parameter", "File", "Unit", "Differs"};
}

QList<QByteArray> compareTableRow(const ComparedValue& value)
{
    QByteArray parameter;
    switch (value.kind) {
    case ComparedValue::Value:
        parameter = value.parameter.toLatin1();
        break;
    case ComparedValue::OnlyInFile:
        parameter = "only in file";
        break;
    case ComparedValue::OnlyInUnit:
        parameter = "only in unit";
        break;
    }
    return {value.recipe == 0 ? QByteArray("System") : QByteArray::number(value.recipe), parameter,
            shownValue(value, value.file), shownValue(value, value.unit),
            value.differs ? QByteArray("yes") : QByteArray()};
}

QByteArray compareCsv(const Comparison& comparison)
{
    QByteArray csv = csvRow(compareTableHeader());
    for (const ComparedValue& value : comparison.values) {
        csv += csvRow(compareTableRow(value));
    }
    return csv;
}

} // namespace zcv
