/*
 * Holds a mix log as ready-cut text cells and serves them to views, the filter and the charts.
 * setLog rebuilds everything at once, putting three cells split from the batch cell before the
 * log's own columns. Numbers are parsed a column at a time on first request and kept until the
 * next setLog.
 */
#include "MixLogTableModel.h"

#include "mixlog/MixLogLayout.h"
#include "mixlog/MixLogNumber.h"

#include <cmath>

namespace zcv::gui {

MixLogTableModel::MixLogTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MixLogTableModel::setLog(MixLog log)
{
    beginResetModel();
    log_ = std::move(log);
    headers_ =
        QStringList{QStringLiteral("Batch"), QStringLiteral("Recipe"), QStringLiteral("Method")} +
        log_.columns;
    rows_.clear();
    rows_.reserve(log_.records.size());
    // One empty list per column, which also drops the numbers parsed from the previous log.
    numbers_ = QList<QList<double>>(headers_.size());
    // This index counts the log's own columns, so it fits cells, not rows_. Without such a column
    // the three leading cells come from a default MixLogBatch.
    const qsizetype batchColumn = log_.columnOf(QString::fromLatin1(mixlogcolumn::Batch));
    for (const MixLogRecord& record : log_.records) {
        const QStringList cells = log_.cells(record);
        // The split of MixLog::batchOf, from the cells at hand rather than cut again.
        const MixLogBatch batch =
            batchColumn < 0 ? MixLogBatch{} : splitBatchCell(cells.at(batchColumn));
        rows_.append(QStringList{batch.batch, batch.recipe, batch.method} + cells);
    }
    endResetModel();
}

int MixLogTableModel::columnOf(const QString& title) const
{
    const qsizetype column = log_.columnOf(title);
    // The three added columns shift the log's: its column 4 is the model's 7.
    return column < 0 ? -1 : FirstLogColumn + int(column);
}

QString MixLogTableModel::batchLabel(int row) const
{
    const QString& batch = rows_[row][BatchColumn];
    // value() gives an empty text should the row have no log cell.
    return batch.isEmpty() ? rows_[row].value(FirstLogColumn).trimmed() : batch;
}

const QList<double>& MixLogTableModel::numbers(int column) const
{
    QList<double>& numbers = numbers_[column];
    // An empty list means not parsed yet, so the first call for a column reads all its rows. The
    // returned reference holds until setLog replaces numbers_.
    if (numbers.isEmpty() && !rows_.isEmpty()) {
        numbers.reserve(rows_.size());
        for (const QStringList& row : rows_) {
            numbers.append(mixLogNumber(row[column]).value_or(qQNaN()));
        }
    }
    return numbers;
}

int MixLogTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int MixLogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant MixLogTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const QString& text = rows_[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::TextAlignmentRole:
        // Asked for the cells on screen only: parsing the one cell costs less than a column.
        return QVariant::fromValue(mixLogNumber(text) ? Qt::AlignRight | Qt::AlignVCenter
                                                      : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant MixLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1; // the place in the log, which sorting keeps with its row
    }
    return headers_.value(section);
}

} // namespace zcv::gui
