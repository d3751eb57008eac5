#pragma once

#include "backup/Comparison.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace zcv {
class UserPrompts;
}

namespace zcv::gui {

class CompareTableModel;

// The result of "Compare with Backup...": every compared value in a table, the differences
// marked, and a button that saves the table as CSV.
class CompareDialog final : public QDialog
{
    Q_OBJECT
public:
    CompareDialog(Comparison comparison, const QString& folder, UserPrompts& prompts,
                  QWidget* parent = nullptr);

    QLabel* summaryLabel = nullptr;
    QTableView* table = nullptr;
    QPushButton* saveCsvButton = nullptr;
    QPushButton* closeButton = nullptr;

    const CompareTableModel& model() const { return *model_; }

private:
    void saveCsvButton_Click();

    UserPrompts& prompts_;
    CompareTableModel* model_;
};

} // namespace zcv::gui
