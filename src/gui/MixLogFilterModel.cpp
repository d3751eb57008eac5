/*
 * Filters the mix log table by recipe and method and orders its rows for sorting. Both setters
 * store a text and refilter, and shownRows runs the same test directly over the source, so its
 * result does not depend on the view's sorting.
 */
#include "MixLogFilterModel.h"

#include "MixLogTableModel.h"

#include <cmath>

namespace zcv::gui {

MixLogFilterModel::MixLogFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void MixLogFilterModel::setRecipe(const QString& recipe)
{
    recipe_ = recipe;
    invalidateRowsFilter();
}

void MixLogFilterModel::setMethod(const QString& method)
{
    method_ = method;
    invalidateRowsFilter();
}

QList<int> MixLogFilterModel::shownRows() const
{
    QList<int> rows;
    const QAbstractItemModel* source = sourceModel();
    if (!source) {
        return rows;
    }
    for (int row = 0; row < source->rowCount(); ++row) {
        if (filterAcceptsRow(row, {})) {
            rows.append(row);
        }
    }
    return rows;
}

bool MixLogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The cast is unchecked, so only a MixLogTableModel may be set as source.
    const auto* table = static_cast<const MixLogTableModel*>(sourceModel());
    return (recipe_.isEmpty() ||
            table->cell(sourceRow, MixLogTableModel::RecipeColumn) == recipe_) &&
           (method_.isEmpty() || table->cell(sourceRow, MixLogTableModel::MethodColumn) == method_);
}

bool MixLogFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* table = static_cast<const MixLogTableModel*>(sourceModel());
    const QList<double>& numbers = table->numbers(left.column());
    const double x = numbers[left.row()];
    const double y = numbers[right.row()];
    // NaN stands for a cell that is no number; comparing it with < would give no consistent order.
    // Ascending, "9" comes before "10" and both before "abc"; descending turns this round, texts
    // first.
    if (!std::isnan(x) && !std::isnan(y)) {
        return x < y;
    }
    if (!std::isnan(x) || !std::isnan(y)) {
        return !std::isnan(x);
    }
    return QString::localeAwareCompare(table->cell(left.row(), left.column()),
                                       table->cell(right.row(), right.column())) < 0;
}

} // namespace zcv::gui
