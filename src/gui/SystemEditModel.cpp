/*
 * Presents a document's system values as a two-column table, one row per parameter name, and hands
 * edits back to the document. The model keeps no copy: its queries read the document's backup, and
 * the document's contentChanged signal makes the views read again. The names set the row count
 * while the value line may be shorter, so held() decides which rows have a value to show or edit.
 * secret() keeps the password's text out of data().
 */
#include "SystemEditModel.h"

#include "BackupEditDocument.h"
#include "EditCellLook.h"

#include "backup/ParameterTables.h"

namespace zcv::gui {

SystemEditModel::SystemEditModel(BackupEditDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document)
{
    // setData() emits no dataChanged itself, so views learn of changes through this signal. The
    // whole table is reported; with no rows there is no valid index to report.
    connect(&document_, &BackupEditDocument::contentChanged, this, [this] {
        if (rowCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    });
}

int SystemEditModel::rowCount(const QModelIndex& parent) const
{
    const EditableBackup& b = document_.backup();
    return parent.isValid() || !b.hasSystem() ? 0 : int(b.systemHead().names.size());
}

int SystemEditModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

bool SystemEditModel::held(int row) const
{
    // With 20 names and 18 values, rows 0 to 17 are held, while 18 and 19 show blank and cannot be
    // edited.
    return row < document_.backup().systemLine().values.size();
}

bool SystemEditModel::secret(int row) const
{
    return EditableBackup::systemParameterOf(row) == ParameterTables::PasswordParameter;
}

QVariant SystemEditModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    const bool isValue = index.column() == ValueColumn;
    const bool changed = isValue && document_.systemValueChanged(row);
    switch (role) {
    case Qt::DisplayRole:
        if (!isValue) {
            return document_.backup().systemHead().names.at(row);
        }
        // values.at(row) needs a row inside the line, so held() comes first.
        if (!held(row)) {
            return QString();
        }
        return secret(row) ? QStringLiteral("(hidden)")
                           : QString::fromLatin1(document_.backup().systemLine().values.at(row));
    case Qt::EditRole:
        // Editors are filled from this role, so the password is withheld here as well as in the
        // display.
        return isValue && held(row) && !secret(row)
                   ? QString::fromLatin1(document_.backup().systemLine().values.at(row))
                   : QString();
    case Qt::FontRole:
        return editCellFont(changed);
    case Qt::BackgroundRole:
        return isValue ? editCellBackground(changed, held(row)) : QVariant();
    case Qt::ToolTipRole:
        return isValue && !held(row) ? QVariant(notHeldTip()) : QVariant();
    default:
        return {};
    }
}

QVariant SystemEditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return section == ValueColumn ? QStringLiteral("Value") : QStringLiteral("Parameter");
}

Qt::ItemFlags SystemEditModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ValueColumn && held(index.row()) && !document_.readOnly()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool SystemEditModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags are asked again because setData() can be called without a view: names, values not
    // held and read-only documents are refused.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // The password's cell opens empty: leaving it empty keeps the password.
    if (secret(index.row()) && value.toString().isEmpty()) {
        return false;
    }
    const Result<void> set = document_.setSystemValue(index.row(), value.toString());
    if (!set) {
        emit valueRefused(index, set.text());
        return false;
    }
    return true;
}

} // namespace zcv::gui
