#include "CompareTableModel.h"

#include "backup/CompareTable.h"

#include <QColor>
#include <QFont>

namespace zcv::gui {

CompareTableModel::CompareTableModel(Comparison comparison, QObject* parent)
    : QAbstractTableModel(parent), comparison_(std::move(comparison))
{}

int CompareTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(comparison_.values.size());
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
    const ComparedValue& value = comparison_.values[index.row()];
    switch (role) {
    case Qt::DisplayRole:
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
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(compareTableHeader().value(section));
}

} // namespace zcv::gui
