#pragma once

#include "backup/Comparison.h"

#include <QAbstractTableModel>

namespace zcv::gui {

// The compared values as a table (recipe, parameter, file, unit, differs); the rows that differ
// are marked in bold on a tinted background.
class CompareTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CompareTableModel(Comparison comparison, QObject* parent = nullptr);

    const Comparison& comparison() const { return comparison_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Comparison comparison_;
};

} // namespace zcv::gui
