#pragma once

#include <QAbstractTableModel>
#include <QList>

namespace zcv::gui {

class BackupEditDocument;

// The recipes of a document as a table: a row per recipe, its number first, then a column per
// value, named by the file's label line. A changed value is marked as the compare marks a
// difference; a cell past the end of its line is not held, shown hatched, and takes no value.
// A value the document refuses is not taken: valueRefused says why.
class RecipeEditModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecipeEditModel(BackupEditDocument& document, QObject* parent = nullptr);

    // The recipe of a row.
    int recipeAt(int row) const { return recipes_.value(row); }
    int rowOf(int recipe) const { return int(recipes_.indexOf(recipe)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void valueRefused(const QModelIndex& index, const QString& reason);

private:
    void documentChanged(bool recipesChanged);
    bool held(const QModelIndex& index) const;

    BackupEditDocument& document_;
    QList<int> recipes_;
};

} // namespace zcv::gui
