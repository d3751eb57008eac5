/*
 * Presents a document's recipes to a table view and passes edits back. The model caches only the
 * recipe numbers, which map rows to recipes; values, labels and change marks are read from the
 * document on each call. An edit goes through setData() to the document, and the view refreshes
 * when the document's contentChanged reaches documentChanged().
 */
#include "RecipeEditModel.h"

#include "BackupEditDocument.h"
#include "EditCellLook.h"

namespace zcv::gui {

RecipeEditModel::RecipeEditModel(BackupEditDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), recipes_(document.backup().recipes())
{
    connect(&document_, &BackupEditDocument::contentChanged, this,
            &RecipeEditModel::documentChanged);
}

void RecipeEditModel::documentChanged(bool recipesChanged)
{
    // Other recipes can mean another row count, so the cached numbers are swapped inside a model
    // reset. For changed values alone, dataChanged over the whole table is enough and keeps the
    // view's selection.
    if (recipesChanged) {
        beginResetModel();
        recipes_ = document_.backup().recipes();
        endResetModel();
    } else if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int RecipeEditModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(recipes_.size());
}

int RecipeEditModel::columnCount(const QModelIndex& parent) const
{
    const EditableBackup& b = document_.backup();
    return parent.isValid() || !b.hasRecipes() ? 0 : 1 + int(b.recipeHead().names.size());
}

bool RecipeEditModel::held(const QModelIndex& index) const
{
    const auto line = document_.backup().recipeLine(recipeAt(index.row()));
    // The number column is always held. With three values on the line, columns 1 to 3 are held and
    // column 4 is not.
    return index.column() == 0 || (line && index.column() - 1 < line->values.size());
}

QVariant RecipeEditModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int recipe = recipeAt(index.row());
    const int column = index.column() - 1;
    const bool isHeld = held(index);
    const bool changed = column >= 0 && document_.recipeValueChanged(recipe, column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column < 0) {
            return recipe;
        }
        // A held value column means that recipeLine() gave a line and that column lies within its
        // values, so neither is tested again.
        return isHeld
                   ? QString::fromLatin1(document_.backup().recipeLine(recipe)->values.at(column))
                   : QString();
    case Qt::FontRole:
        return editCellFont(changed);
    case Qt::BackgroundRole:
        return column < 0 ? QVariant() : editCellBackground(changed, isHeld);
    case Qt::ToolTipRole:
        return isHeld ? QVariant() : notHeldTip();
    default:
        return {};
    }
}

QVariant RecipeEditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == 0) {
        return QStringLiteral("Recipe No.");
    }
    return document_.backup().recipeHead().names.value(section - 1);
}

Qt::ItemFlags RecipeEditModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() > 0 && held(index) && !document_.readOnly()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool RecipeEditModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Asking flags() refuses the number column, cells past the end of their line and a read-only
    // document in one test.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const Result<void> set =
        document_.setRecipeValue(recipeAt(index.row()), index.column() - 1, value.toString());
    if (!set) {
        emit valueRefused(index, set.text());
        return false;
    }
    return true;
}

} // namespace zcv::gui
