#pragma once

#include "backup/Comparison.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace zcv {
class UserPrompts;
}

namespace zcv::gui {

class CompareTableModel;

// The result of a compare: what was compared and the count of differences above a table of
// every compared value, the differences first and marked, by default only they; and a button
// that saves the whole table as CSV.
class CompareDialog final : public QDialog
{
    Q_OBJECT
public:
    // heading names the sides compared, as shown above the count.
    CompareDialog(Comparison comparison, const QString& heading, UserPrompts& prompts,
                  QWidget* parent = nullptr);

    QLabel* summaryLabel = nullptr;
    QCheckBox* onlyDifferencesBox = nullptr; // "Only differences", checked at first
    QTableView* table = nullptr;
    QPushButton* saveCsvButton = nullptr;
    QPushButton* closeButton = nullptr;

    const CompareTableModel& model() const { return *model_; }
    CompareTableModel& model() { return *model_; }

private:
    void saveCsvButton_Click();

    UserPrompts& prompts_;
    CompareTableModel* model_;
};

} // namespace zcv::gui
