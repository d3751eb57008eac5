/*
 * Lists the backups of one folder in a table and turns button clicks into signals that carry the
 * chosen backups. Row numbers of the table are indexes into backups_, so reload refills both
 * together and the table must not be sorted on its own. Each change of selection, each reload and
 * each change of the job state goes through updateButtons, which decides from selected() and
 * comparedPair() what can be clicked.
 */
#include "BackupHistoryDialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zcv::gui {
namespace {

const QStringList Columns{QStringLiteral("Date"), QStringLiteral("Kind"), QStringLiteral("Unit"),
                          QStringLiteral("Recipes")};

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable keeps the cells from being edited in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

BackupHistoryDialog::BackupHistoryDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(folder)
{
    setObjectName(QStringLiteral("BackupHistoryDialog"));
    setWindowTitle(QStringLiteral("Backup History"));
    folderLabel = new QLabel(QDir::toNativeSeparators(folder), this);
    historyTable = new QTableWidget(0, int(Columns.size()), this);
    historyTable->setObjectName(QStringLiteral("historyTable"));
    historyTable->setHorizontalHeaderLabels(Columns);
    historyTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    historyTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    historyTable->verticalHeader()->hide();
    historyTable->horizontalHeader()->setStretchLastSection(true);
    compareButton = new QPushButton(QStringLiteral("Compare"), this);
    restoreButton = new QPushButton(QStringLiteral("Restore this backup"), this);
    editButton = new QPushButton(QStringLiteral("Open in Editor"), this);
    openFolderButton = new QPushButton(QStringLiteral("Open Folder"), this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(historyTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BackupHistoryDialog::updateButtons);
    connect(compareButton, &QPushButton::clicked, this, &BackupHistoryDialog::compareButton_Click);
    connect(restoreButton, &QPushButton::clicked, this, &BackupHistoryDialog::restoreButton_Click);
    connect(editButton, &QPushButton::clicked, this, &BackupHistoryDialog::editButton_Click);
    connect(openFolderButton, &QPushButton::clicked, this,
            &BackupHistoryDialog::openFolderButton_Click);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compareButton);
    buttons->addWidget(restoreButton);
    buttons->addWidget(editButton);
    buttons->addWidget(openFolderButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel);
    layout->addWidget(historyTable);
    layout->addLayout(buttons);
    resize(640, 360);
    reload();
}

void BackupHistoryDialog::reload()
{
    backups_ = listBackups(folder_);
    // Rows may stand for other backups after a reload: when an entry is added above row 1, the
    // backup shown there moves to row 2. Clearing the selection keeps a button from acting on a
    // backup the user did not choose.
    historyTable->clearSelection();
    historyTable->setRowCount(int(backups_.size()));
    for (int row = 0; row < backups_.size(); ++row) {
        const ListedBackup& b = backups_[row];
        historyTable->setItem(row, 0,
                              cell(b.entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        historyTable->setItem(row, 1, cell(b.kindText()));
        historyTable->setItem(row, 2, cell(b.entry.unit));
        historyTable->setItem(row, 3, cell(b.entry.recipes));
    }
    historyTable->resizeColumnsToContents();
    // Called directly because clearing an empty selection emits no selectionChanged; on the first
    // load this is what sets the buttons.
    updateButtons();
}

void BackupHistoryDialog::setJobRunning(bool running)
{
    jobRunning_ = running;
    updateButtons();
}

QList<ListedBackup> BackupHistoryDialog::selected() const
{
    QList<int> rows;
    for (const QModelIndex& index : historyTable->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // The selection model does not promise rows in table order. comparedPair relies on this sort
    // to tell the newer backup from the older one.
    std::sort(rows.begin(), rows.end());
    QList<ListedBackup> chosen;
    for (int row : rows) {
        // value() gives a default-constructed backup for a row outside the list instead of
        // failing.
        chosen.append(backups_.value(row));
    }
    return chosen;
}

void BackupHistoryDialog::selectRows(const QList<int>& rows)
{
    historyTable->clearSelection();
    for (int row : rows) {
        // Select without Clear adds to the selection, so the rows build up over the loop. The Rows
        // flag widens the index in column 0 to the whole row, which selectedRows() needs in order
        // to report it.
        historyTable->selectionModel()->select(historyTable->model()->index(row, 0),
                                               QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
    }
}

// The pair is (older, newer). With rows 1 and 3 selected, chosen[0] is row 1 and the newer, so the
// result is (row 3, row 1). A single history entry is paired with the current backup, which is
// looked for only in the first row. The current backup alone, no selection, or three or more rows
// give nothing.
std::optional<std::pair<ListedBackup, ListedBackup>> BackupHistoryDialog::comparedPair() const
{
    const QList<ListedBackup> chosen = selected();
    if (chosen.size() == 2) {
        return std::pair{chosen[1], chosen[0]}; // the list is newest first
    }
    const bool hasCurrent = !backups_.isEmpty() && backups_.first().current;
    if (chosen.size() == 1 && !chosen[0].current && hasCurrent) {
        return std::pair{chosen[0], backups_.first()};
    }
    return std::nullopt;
}

void BackupHistoryDialog::updateButtons()
{
    const QList<ListedBackup> chosen = selected();
    compareButton->setEnabled(comparedPair().has_value());
    // The job state is tested first, then the count, so chosen[0] is read only when exactly one
    // backup is selected.
    restoreButton->setEnabled(!jobRunning_ && chosen.size() == 1 &&
                              restoreScopeOf(chosen[0].entry) != BackupRestoreScope::NotRestorable);
    editButton->setEnabled(chosen.size() == 1);
    openFolderButton->setEnabled(chosen.size() <= 1);
}

void BackupHistoryDialog::compareButton_Click()
{
    if (const auto pair = comparedPair()) {
        emit compareRequested(pair->first, pair->second);
    }
}

void BackupHistoryDialog::restoreButton_Click()
{
    const QList<ListedBackup> chosen = selected();
    if (!jobRunning_ && chosen.size() == 1) {
        // The signal refers to an element of the local copy, so it stays valid even if a directly
        // connected slot calls reload and replaces backups_.
        emit restoreRequested(chosen[0]);
    }
}

void BackupHistoryDialog::editButton_Click()
{
    const QList<ListedBackup> chosen = selected();
    if (chosen.size() == 1) {
        emit editRequested(chosen[0]);
    }
}

void BackupHistoryDialog::openFolderButton_Click()
{
    const QList<ListedBackup> chosen = selected();
    // With nothing selected the backup folder itself is sent. The button is off for two or more
    // rows, so chosen[0] is the only one selected when the user clicks.
    emit openFolderRequested(chosen.isEmpty() ? folder_ : chosen[0].entry.path);
}

} // namespace zcv::gui
