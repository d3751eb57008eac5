/*
 * Presents a comparison as table rows by way of shownRows_, a list of indexes, so sorting and
 * filtering leave the comparison as it is. fillShownRows builds that list at construction and
 * again when the filter changes; data() goes from the row through the list to the compared value.
 * Texts and headings come from compareTableRow and compareTableHeader, unless side captions have
 * been set to replace some of them.
 */
#include "CompareTableModel.h"

#include "backup/CompareTable.h"

#include <QColor>
#include <QFont>

namespace zcv::gui {
namespace {

// The two sides' values stand in columns 2 and 3, so a column less this constant is the index into
// sideCaptions_.
constexpr int FirstSideColumn = 2;

} // namespace

CompareTableModel::CompareTableModel(Comparison comparison, QObject* parent)
    : QAbstractTableModel(parent), comparison_(std::move(comparison))
{
    fillShownRows();
}

void CompareTableModel::setOnlyDifferences(bool only)
{
    // An unchanged setting must not cause a reset, which would make the views drop their
    // selection.
    if (only == onlyDifferences_) {
        return;
    }
    // The filter changes both the number and the order of rows, so the views must discard their
    // indexes. The flag and the list change together between begin and end.
    beginResetModel();
    onlyDifferences_ = only;
    fillShownRows();
    endResetModel();
}

void CompareTableModel::setSideCaptions(const QString& first, const QString& second)
{
    sideCaptions_[0] = first;
    sideCaptions_[1] = second;
    emit headerDataChanged(Qt::Horizontal, FirstSideColumn, FirstSideColumn + 1);
}

// Two passes give the order: if values 1 and 3 of 0 to 3 differ, the list becomes 1, 3, 0, 2, or
// just 1, 3 while only differences are shown. Once a view is attached, the caller must wrap this
// in a model reset.
void CompareTableModel::fillShownRows()
{
    // A unit with one changed value must not hide it below dozens of equal rows.
    shownRows_.clear();
    const QList<ComparedValue>& values = comparison_.values;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].differs) {
            shownRows_.append(i);
        }
    }
    if (onlyDifferences_) {
        return;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values[i].differs) {
            shownRows_.append(i);
        }
    }
}

int CompareTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows; only the root has them.
    return parent.isValid() ? 0 : int(shownRows_.size());
}

int CompareTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(compareTableHeader().size());
}

QVariant CompareTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ComparedValue& value = comparison_.values[shownRows_[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
        // Applies to values whose kind is not Value, and only once a first caption is set;
        // otherwise compareTableRow's own text stands. With captions A and B, OnlyInFile gives
        // "only in A" and the other side "only in B".
        if (index.column() == 1 && value.kind != ComparedValue::Value &&
            !sideCaptions_[0].isEmpty()) {
            // "only in A": the side's own caption in place of "file" or "unit".
            return QStringLiteral("only in %1")
                .arg(sideCaptions_[value.kind == ComparedValue::OnlyInFile ? 0 : 1]);
        }
        return QString::fromLatin1(compareTableRow(value).value(index.column()));
    case Qt::FontRole:
        if (value.differs) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        return value.differs ? QVariant(QColor(255, 220, 220)) : QVariant();
    default:
        return {};
    }
}

QVariant CompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and the other roles keep Qt's defaults.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const int side = section - FirstSideColumn;
    // Section 1 gives -1 and section 4 gives 2; the range test rejects both before sideCaptions_
    // is indexed. An empty caption falls through to the standard heading.
    if (side >= 0 && side < 2 && !sideCaptions_[side].isEmpty()) {
        return sideCaptions_[side];
    }
    return QString::fromLatin1(compareTableHeader().value(section));
}

} // namespace zcv::gui
