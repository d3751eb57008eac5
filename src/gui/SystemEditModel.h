#pragma once

#include <QAbstractTableModel>

namespace zcv::gui {

class BackupEditDocument;

// The system values of a document as a list of name and value. The password shows as the
// compare shows it, "(hidden)", and its cell opens empty: a value typed there replaces it.
// Changed values are marked, values past the end of the line are not held.
class SystemEditModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SystemEditModel(BackupEditDocument& document, QObject* parent = nullptr);

    static constexpr int ValueColumn = 1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void valueRefused(const QModelIndex& index, const QString& reason);

private:
    bool held(int row) const;
    bool secret(int row) const;

    BackupEditDocument& document_;
};

} // namespace zcv::gui
