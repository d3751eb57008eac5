#pragma once

#include <QSortFilterProxyModel>

namespace zcv::gui {

// The mix log table as the user sees it: only the rows of the chosen recipe and control method
// (either may be left open), sorted by any column. Numbers sort by value and before texts.
class MixLogFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MixLogFilterModel(QObject* parent = nullptr);

    // The empty text shows every recipe or method.
    void setRecipe(const QString& recipe);
    void setMethod(const QString& method);
    const QString& recipe() const { return recipe_; }
    const QString& method() const { return method_; }

    // The source rows that pass the filter, in the log's order whatever the sorting.
    QList<int> shownRows() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString recipe_;
    QString method_;
};

} // namespace zcv::gui
