#pragma once

#include "backup/Comparison.h"

#include <QAbstractTableModel>
#include <QList>

namespace zcv::gui {

// The compared values as a table (recipe, parameter, file, unit, differs). The rows that differ
// come first, marked in bold on a tinted background; the rest follow in the compare's order,
// or are left out while only the differences are shown. What is shown never changes the
// comparison itself, which the CSV is made from.
class CompareTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CompareTableModel(Comparison comparison, QObject* parent = nullptr);

    const Comparison& comparison() const { return comparison_; }

    void setOnlyDifferences(bool only);
    bool onlyDifferences() const { return onlyDifferences_; }
    // The names of the two sides, for the value columns' captions ("File" and "Unit" unless
    // set) and a recipe on one side only ("only in A").
    void setSideCaptions(const QString& first, const QString& second);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void fillShownRows();

    Comparison comparison_;
    bool onlyDifferences_ = false;
    QList<qsizetype> shownRows_; // indexes into comparison_.values, in the order shown
    QString sideCaptions_[2];
};

} // namespace zcv::gui
