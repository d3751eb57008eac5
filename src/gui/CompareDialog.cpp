/*
 * Shows a finished comparison as a summary above a table, with a filter box and a button that
 * writes a CSV file. The comparison moves into the model, which from then on is the one source for
 * the count, the table and the CSV. The filter box acts only on the model's choice of rows, so the
 * summary and the CSV cover the whole comparison whatever the table shows.
 */
#include "CompareDialog.h"

#include "CompareTableModel.h"

#include "app/UserPrompts.h"
#include "backup/CompareTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

namespace zcv::gui {

CompareDialog::CompareDialog(Comparison comparison, const QString& heading, UserPrompts& prompts,
                             QWidget* parent)
    : QDialog(parent), prompts_(prompts), model_(new CompareTableModel(std::move(comparison), this))
{
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(QStringLiteral("Compare with Backup"));
    // The comparison has been moved into the model by now, so the count has to come from
    // model_->comparison() and not from the parameter.
    summaryLabel = new QLabel(QStringLiteral("%1\n%2").arg(
                                  heading, differenceSummary(model_->comparison().differences())),
                              this);
    onlyDifferencesBox = new QCheckBox(QStringLiteral("Only differences"), this);
    onlyDifferencesBox->setObjectName(QStringLiteral("onlyDifferencesBox"));
    connect(onlyDifferencesBox, &QCheckBox::toggled, model_,
            &CompareTableModel::setOnlyDifferences);
    // Has to follow the connect: the model starts out with all rows, and it is the toggled signal
    // sent by this call that switches it to the differences.
    onlyDifferencesBox->setChecked(true);
    table = new QTableView(this);
    table->setModel(model_);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Fits the columns once, to the model as it stands, so it has to follow setModel. Toggling the
    // filter later does not fit them again.
    table->resizeColumnsToContents();
    saveCsvButton = new QPushButton(QStringLiteral("Save as CSV..."), this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(saveCsvButton, &QPushButton::clicked, this, &CompareDialog::saveCsvButton_Click);
    // close() also deletes the dialog when its creator has set WA_DeleteOnClose, as CompareJobs
    // does.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveCsvButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(onlyDifferencesBox);
    layout->addWidget(table);
    layout->addLayout(buttons);
    resize(640, 480);
}

void CompareDialog::saveCsvButton_Click()
{
    const QString path =
        prompts_.chooseSaveFile({QStringLiteral("Compare.csv"), QStringLiteral("CSV files (*.csv)"),
                                 QStringLiteral("*.csv")});
    // An empty path counts as no choice: nothing is written and no message appears.
    if (path.isEmpty()) {
        return;
    }
    // QSaveFile writes to a temporary file that takes the place of the chosen one only at
    // commit(). The checks below stop at the first failure, so after a short write commit() is not
    // reached and an earlier file keeps its content.
    QSaveFile file(path);
    const QByteArray csv = compareCsv(model_->comparison());
    // Unbuffered: a write that fails only when the buffer is flushed on commit would go
    // unnoticed, and a cut-off table would replace the earlier file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(csv) != csv.size() ||
        !file.commit()) {
        prompts_.inform(QStringLiteral("The table could not be saved - please check the file "
                                       "name"));
    }
}

} // namespace zcv::gui
