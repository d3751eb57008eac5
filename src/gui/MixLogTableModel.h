#pragma once

#include "mixlog/MixLogReader.h"

#include <QAbstractTableModel>
#include <QList>

namespace zcv::gui {

// A mix log as a table: one row per record in the log's order, the columns "Batch", "Recipe",
// "Method" and then every column of the log, as the CSV export has them. The cells are cut once,
// when the log is set, so that sorting and drawing do not cut them again.
class MixLogTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int BatchColumn = 0;
    static constexpr int RecipeColumn = 1;
    static constexpr int MethodColumn = 2;
    static constexpr int FirstLogColumn = 3;

    explicit MixLogTableModel(QObject* parent = nullptr);

    void setLog(MixLog log);
    const MixLog& log() const { return log_; }

    // The model's column of a log column title; -1 when the log has none.
    int columnOf(const QString& title) const;
    const QString& cell(int row, int column) const { return rows_[row][column]; }
    // The batch number, or the whole first cell when it does not split.
    QString batchLabel(int row) const;
    // The column's cells as numbers, NaN where a cell is empty or no number; read once, when
    // first asked for.
    const QList<double>& numbers(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    MixLog log_;
    QStringList headers_;
    QList<QStringList> rows_;
    mutable QList<QList<double>> numbers_; // per column; empty until asked for
};

} // namespace zcv::gui
