/*
 * Edits a site file as a table and runs its units, showing each one's progress and result in its
 * row. Edits lead to check(), which turns the table into site file text and parses it; the parsed
 * site, checked_, is what startRun() runs. The run's signals name a unit by index, which is also
 * its table row, and its reports stay readable through run_ afterwards. When a unit uses the main
 * window's port, holdsMainPort_ is set until finished() or the destructor clears the status line.
 */
#include "SiteBackupWindow.h"

#include "ComMenuCaptions.h"
#include "CompareDialog.h"

#include "app/StatusLine.h"
#include "site/SiteFileParser.h"
#include "site/SiteFileWriter.h"
#include "site/SiteLog.h"
#include "site/UnitPort.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace zcv::gui {
namespace {

const QString Untitled = QStringLiteral("site.ini"); // how a new site's faults name its file

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The fault alone, without the file and line that the site file's reader puts in front.
QString faultText(const QString& refusal, const QString& path)
{
    // For the path "site.ini", the refusal "site.ini:12: no name" first loses the path, then ":12:
    // ", which leaves "no name". In "site.ini: no name" there is no line number to remove, and the
    // last step takes off the ": ".
    static const QRegularExpression place(QStringLiteral("^:\\d+: "));
    QString text = refusal.startsWith(path) ? refusal.mid(path.size()) : refusal;
    text.remove(place);
    return text.startsWith(QLatin1String(": ")) ? text.mid(2) : text;
}

} // namespace

SiteBackupWindow::SiteBackupWindow(const Parts& parts, QWidget* parent)
    : QWidget(parent, Qt::Window), parts_(parts)
{
    setObjectName(QStringLiteral("SiteBackupWindow"));
    // The controls come first, since check() reads the table and sets the label and the buttons.
    buildControls();
    updateTitle();
    check();
}

SiteBackupWindow::~SiteBackupWindow()
{
    // A window that goes while its run still uses the main port does not reach finished(), so the
    // status line is cleared here. The main session therefore has to outlive this window.
    if (holdsMainPort_) {
        parts_.mainSession.status().clear();
    }
}

void SiteBackupWindow::buildControls()
{
    table = new QTableWidget(0, 9, this);
    table->setObjectName(QStringLiteral("siteTable"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Unit"), QStringLiteral("Port"), QStringLiteral("Folder"),
         QStringLiteral("Recipes only"), QStringLiteral("Progress"), QStringLiteral("Stage"),
         QStringLiteral("Result"), QStringLiteral("Changes"), QStringLiteral("Time")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(ResultColumn, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    // This covers the cells that are table items. The port is a combo box, whose changes the table
    // does not report, so addRow() connects it separately. Texts written into the result columns
    // fire this signal too, so check() also runs during a run.
    connect(table, &QTableWidget::itemChanged, this, [this] { check(); });
    // However a row goes, its section goes with it.
    connect(table->model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                lines_.remove(first, last - first + 1);
                check();
            });
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });

    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("problemLabel"));
    problemLabel->setStyleSheet(QStringLiteral("color: red"));
    storeLabel = new QLabel(this);
    storeLabel->setObjectName(QStringLiteral("storeLabel"));
    storeLabel->setWordWrap(true);
    storeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    openButton = button(this, "openButton", QStringLiteral("Open..."));
    saveAsButton = button(this, "saveAsButton", QStringLiteral("Save As..."));
    addButton = button(this, "addButton", QStringLiteral("Add Unit"));
    removeButton = button(this, "removeButton", QStringLiteral("Remove Unit"));
    backUpAllButton = button(this, "backUpAllButton", QStringLiteral("Back Up All"));
    compareAllButton = button(this, "compareAllButton", QStringLiteral("Compare All"));
    cancelButton = button(this, "cancelButton", QStringLiteral("Cancel"));
    differencesButton = button(this, "differencesButton", QStringLiteral("Differences..."));
    openFolderButton = button(this, "openFolderButton", QStringLiteral("Open Folder"));
    historyButton = button(this, "historyButton", QStringLiteral("Backup History..."));

    connect(openButton, &QPushButton::clicked, this, [this] {
        const QString path = parts_.prompts.chooseOpenFile(
            {QString(), QStringLiteral("Site files (*.ini)"), QStringLiteral("*.ini"), true});
        if (!path.isEmpty()) {
            openFile(path);
        }
    });
    connect(saveAsButton, &QPushButton::clicked, this, [this] {
        const QString path = parts_.prompts.chooseSaveFile(
            {filePath_.isEmpty() ? Untitled : filePath_, QStringLiteral("Site files (*.ini)"),
             QStringLiteral("*.ini")});
        if (!path.isEmpty()) {
            saveFile(path);
        }
    });
    connect(addButton, &QPushButton::clicked, this, [this] {
        SiteUnit unit;
        unit.name = QStringLiteral("Mixer %1").arg(table->rowCount() + 1);
        unit.folder = unit.name;
        addUnit(unit);
    });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        if (const int row = selectedRow(); row >= 0) {
            table->removeRow(row);
        }
    });
    connect(backUpAllButton, &QPushButton::clicked, this, [this] { startRun(SiteTask::Backup); });
    connect(compareAllButton, &QPushButton::clicked, this, [this] { startRun(SiteTask::Compare); });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (run_ && !run_->isFinished()) {
            run_->cancel();
            if (store_) {
                store_->cancel();
            }
        }
    });
    connect(differencesButton, &QPushButton::clicked, this, &SiteBackupWindow::showDifferences);
    connect(openFolderButton, &QPushButton::clicked, this, [this] {
        // The callback is optional, and calling an empty std::function throws.
        if (const int row = selectedRow(); row >= 0 && parts_.openFolder) {
            parts_.openFolder(folderOf(row));
        }
    });
    connect(historyButton, &QPushButton::clicked, this, [this] {
        if (const int row = selectedRow(); row >= 0 && parts_.openHistory) {
            parts_.openHistory(folderOf(row));
        }
    });
    // The main window's jobs hold its port: a unit on it waits, so the run stays off.
    connect(&parts_.mainSession, &LineSession::jobStarted, this, [this] { updateButtons(); });
    connect(&parts_.mainSession, &LineSession::jobEnded, this, [this] { updateButtons(); });

    auto* file = new QHBoxLayout;
    for (QPushButton* b : {openButton, saveAsButton, addButton, removeButton}) {
        file->addWidget(b);
    }
    file->addStretch();
    auto* run = new QHBoxLayout;
    for (QPushButton* b : {backUpAllButton, compareAllButton, cancelButton, differencesButton,
                           openFolderButton, historyButton}) {
        run->addWidget(b);
    }
    run->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(table);
    layout->addWidget(problemLabel);
    layout->addWidget(storeLabel);
    layout->addLayout(run);
    resize(900, 400);
}

void SiteBackupWindow::updateTitle()
{
    const QString name = base_.name;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Site Backup")
                                  : QStringLiteral("Site Backup - %1").arg(name));
}

// Reads and parses before changing anything, so a file that is refused leaves the table and the
// current site as they were.
bool SiteBackupWindow::openFile(const QString& path)
{
    const Result<QString> text = readSiteFileText(path);
    // A failed read is carried over into a Result<Site>, so that the one test below reports both
    // kinds of failure.
    const Result<Site> read = text ? parseSiteFile(*text, path) : Result<Site>(text.failure());
    if (!read) {
        parts_.prompts.inform(read.text());
        return false;
    }
    // These three are set before the rows go: removing rows runs check(), which reads them all.
    original_ = *text;
    filePath_ = path;
    base_ = *read;
    table->setRowCount(0);
    for (const SiteUnit& unit : read->units) {
        addRow(unit);
    }
    // The old run's reports are looked up by row, so they would be taken for the new units. The
    // run goes before check() updates the buttons.
    run_.reset();
    updateTitle();
    check();
    return true;
}

// False can also mean that the file was saved but could not be read back, since the result of
// openFile() is passed on.
bool SiteBackupWindow::saveFile(const QString& path)
{
    const Site edited = site();
    if (const Result<void> saved = saveSiteFile(edited, original_, path); !saved) {
        parts_.prompts.inform(saved.text());
        return false;
    }
    // From now on the file is the one saved: read it back, so that each row knows its section.
    return openFile(path);
}

void SiteBackupWindow::addUnit(const SiteUnit& unit)
{
    SiteUnit added = unit;
    // A new unit has no section in original_, and 0 says so; a line number brought along from
    // elsewhere would tie it to an unrelated section.
    added.line = 0;
    addRow(added);
    check();
}

void SiteBackupWindow::addRow(const SiteUnit& unit)
{
    // Filling the cells would fire itemChanged and run check() on a row whose items are still
    // missing, which site() dereferences without a test. The callers run check() once their rows
    // are complete.
    const QSignalBlocker quiet(table);
    const int row = table->rowCount();
    table->insertRow(row);
    lines_.append(unit.line);
    table->setItem(row, NameColumn, new QTableWidgetItem(unit.name));
    table->setItem(row, FolderColumn, new QTableWidgetItem(unit.folder));

    auto* port = new QComboBox(table);
    port->setEditable(true);
    const SerialDeviceListing* listing = parts_.ports.deviceListing();
    const QList<SerialDevice> present = listing ? listing->devices() : QList<SerialDevice>();
    for (int n = 1; n <= ComPortSelection::PortCount; ++n) {
        // The number goes along as item data, so portText() can give it back whatever the caption
        // says about the device. Without a listing the captions are plain "Com 1", "Com 2" and so
        // on.
        port->addItem(listing
                          ? comMenuCaption(n, parts_.mainSession.deviceFor(n), *listing, present)
                          : QStringLiteral("Com %1").arg(n),
                      n);
    }
    // The entries start at 1 and the indexes at 0, so Com 3 is index 2. A path has no entry: the
    // selection is cleared and the text goes into the edit field.
    if (!unit.address.isPath()) {
        port->setCurrentIndex(unit.address.comNumber - 1);
    } else {
        port->setCurrentIndex(-1);
        port->setEditText(unit.port);
    }
    // Connected after the first text is set, since the blocker above silences only the table and
    // not this combo box.
    connect(port, &QComboBox::currentTextChanged, this, [this] { check(); });
    table->setCellWidget(row, PortColumn, port);

    auto* recipes = new QTableWidgetItem;
    recipes->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    recipes->setCheckState(unit.recipesOnly ? Qt::Checked : Qt::Unchecked);
    table->setItem(row, RecipesOnlyColumn, recipes);
    auto* bar = new QProgressBar(table);
    bar->setRange(0, 100);
    bar->setValue(0);
    table->setCellWidget(row, ProgressColumn, bar);
    for (const int column : {StageColumn, ResultColumn, ChangesColumn, TimeColumn}) {
        auto* item = new QTableWidgetItem;
        // Not editable: these cells take their text from the run only.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
}

QString SiteBackupWindow::portText(int row) const
{
    const auto* port = qobject_cast<QComboBox*>(table->cellWidget(row, PortColumn));
    if (!port) {
        return {};
    }
    // A caption chosen from the list is its COM number; anything typed is a path or address.
    const int index = port->findText(port->currentText());
    // The caption of the third port gives "3", while a typed " /dev/ttyUSB0 " gives
    // "/dev/ttyUSB0".
    return index >= 0 ? QString::number(port->itemData(index).toInt())
                      : port->currentText().trimmed();
}

Site SiteBackupWindow::site() const
{
    // Starting from base_ carries over the site's settings that the table does not show; only the
    // units are built anew, in row order.
    Site edited = base_;
    edited.filePath = filePath_.isEmpty() ? Untitled : filePath_;
    edited.units.clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        SiteUnit unit;
        unit.name = table->item(row, NameColumn)->text().trimmed();
        unit.port = portText(row);
        // When the port cannot be read, the address keeps its default value and unit.port still
        // holds the text.
        if (const Result<PortAddress> address = readUnitPort(unit.port)) {
            unit.address = *address;
        }
        unit.folder = table->item(row, FolderColumn)->text().trimmed();
        unit.recipesOnly = table->item(row, RecipesOnlyColumn)->checkState() == Qt::Checked;
        unit.line = lines_.value(row);
        edited.units.append(unit);
    }
    return edited;
}

void SiteBackupWindow::check()
{
    // The table as the file it would save, checked by the reader of "zcv site": what the window
    // lets run is what the nightly run would take.
    const Site edited = site();
    const Result<Site> read = parseSiteFile(siteFileText(edited, original_), edited.filePath);
    problem_ = read ? QString() : faultText(read.text(), edited.filePath);
    checked_.reset();
    if (read) {
        checked_ = *read;
    }
    // A fault found by the parser is shown before this one. checked_ stays filled here although
    // the site may not run yet, so folderOf() still works and startRun() has to test problem_ as
    // well.
    if (problem_.isEmpty() && filePath_.isEmpty()) {
        // The units' folders go below the site file's: it needs a place first.
        problem_ = QStringLiteral("Save the site first: the units' folders go beside its file");
    }
    problemLabel->setText(problem_);
    updateButtons();
}

bool SiteBackupWindow::onMainPort(const SiteUnit& unit) const
{
    const int n = parts_.ports.checkedPort();
    // Devices are compared, not port numbers, so a unit whose port is typed as a path also matches
    // when it names the device of the chosen Com port. With no port chosen nothing matches.
    return n > 0 &&
           unit.address.device(parts_.configPath) == PortAddress::com(n).device(parts_.configPath);
}

void SiteBackupWindow::updateButtons()
{
    const bool running = run_ && !run_->isFinished();
    bool mainPortBusy = false;
    // A job in the main session matters only when it is not this window's own run and at least one
    // unit in the table shares that port.
    if (parts_.mainSession.running() && !holdsMainPort_) {
        const Site edited = site();
        mainPortBusy = std::any_of(edited.units.cbegin(), edited.units.cend(),
                                   [this](const SiteUnit& u) { return onMainPort(u); });
    }
    const bool runnable = problem_.isEmpty() && table->rowCount() > 0 && !running && !mainPortBusy;
    backUpAllButton->setEnabled(runnable);
    compareAllButton->setEnabled(runnable);
    cancelButton->setEnabled(running);
    // The run's signals address rows by index, so Open, Add and Remove are off until it ends.
    for (QPushButton* b : {openButton, addButton, removeButton}) {
        b->setEnabled(!running);
    }
    table->setEditTriggers(running ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    const int row = selectedRow();
    // A row added after the run has no report: with 3 reports, row 3 gives null and
    // "Differences..." stays off.
    const UnitReport* report =
        run_ && row >= 0 && row < run_->reports().size() ? &run_->reports()[row] : nullptr;
    differencesButton->setEnabled(report && report->comparison &&
                                  report->comparison->differences() > 0);
    // While the table does not parse, folderOf() is empty and isDir() false, so both folder
    // buttons are off. The history is also kept off during a run.
    openFolderButton->setEnabled(row >= 0 && QFileInfo(folderOf(row)).isDir());
    historyButton->setEnabled(row >= 0 && QFileInfo(folderOf(row)).isDir() && !running);
}

int SiteBackupWindow::selectedRow() const
{
    const QList<QTableWidgetItem*> chosen = table->selectedItems();
    // Whole rows are selected, one at a time, so the first item stands for them all. -1 means that
    // no row is selected, and the callers test for it.
    return chosen.isEmpty() ? -1 : chosen.first()->row();
}

QString SiteBackupWindow::folderOf(int row) const
{
    // The checked units are in row order, so the row is their index. Callers make sure that it is
    // not negative.
    if (!checked_ || row >= checked_->units.size()) {
        return {};
    }
    return checked_->unitFolder(checked_->units[row], checked_->folder);
}

void SiteBackupWindow::startRun(SiteTask task)
{
    // This method is public and can be called without the buttons, so it tests for itself that no
    // run is on and that the site is fit to run.
    if ((run_ && !run_->isFinished()) || !problem_.isEmpty() || !checked_) {
        return;
    }
    // A copy is needed: clearing the result cells below fires itemChanged, and check() then resets
    // and refills checked_.
    const Site edited = *checked_;
    SiteRunOptions options;
    options.task = task;
    options.root = edited.folder;
    options.jobs = edited.jobs;
    const SiteRun::LineFor own = parts_.unitLines ? parts_.unitLines : ownUnitLines();
    // A unit on the main window's port borrows that window's session instead of opening a second
    // line to the same device. The factory is captured by copy because the local one ends with
    // this method.
    const auto lineFor = [this, own](const SiteUnit& unit) {
        if (onMainPort(unit)) {
            UnitLine line;
            line.shared = &parts_.mainSession;
            return line;
        }
        return own(unit);
    };
    // Settled before the run starts, because a job starting in the main session leads to
    // updateButtons(), which reads this flag to tell the window's own run from other jobs.
    holdsMainPort_ = std::any_of(edited.units.cbegin(), edited.units.cend(),
                                 [this](const SiteUnit& u) { return onMainPort(u); });
    // The old store goes before the run it was attached to, in the same order as when the window
    // is destroyed.
    store_.reset();
    run_ = std::make_unique<SiteRun>(edited, options, parts_.configPath, lineFor);
    storeLabel->clear();
    if (storeWanted(*run_)) {
        store_ = std::make_unique<SiteStore>();
        // Attached before start(), so that the store is in place for whatever the run reports
        // first.
        store_->attach(*run_);
        connect(store_.get(), &SiteStore::started, this,
                [this] { storeLabel->setText(QStringLiteral("Committing to git...")); });
    }
    progress_.clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        qobject_cast<QProgressBar*>(table->cellWidget(row, ProgressColumn))->setValue(0);
        for (const int column : {StageColumn, ResultColumn, ChangesColumn, TimeColumn}) {
            table->item(row, column)->setText({});
        }
    }
    connect(run_.get(), &SiteRun::unitStarted, this, [this](int index) {
        progress_[index].reset(); // an attempt's first report begins its estimate
        showStarted(index);
    });
    connect(run_.get(), &SiteRun::unitProgress, this, &SiteBackupWindow::showProgress);
    connect(run_.get(), &SiteRun::unitEnded, this, [this](int index) { showEnded(index); });
    connect(run_.get(), &SiteRun::finished, this, &SiteBackupWindow::finished);
    if (holdsMainPort_) {
        parts_.mainSession.status().set(QStringLiteral("Site backup running"));
    }
    // A run that did not start is dropped, so finished() is called by hand to clear the status
    // line and the port flag and to set the buttons. With the store gone as well, it leaves the
    // store's label empty.
    if (const Result<void> started = run_->start(); !started) {
        parts_.prompts.inform(started.text());
        store_.reset();
        run_.reset();
        finished();
        return;
    }
    updateButtons();
}

void SiteBackupWindow::showStarted(int index)
{
    table->item(index, StageColumn)->setText(QStringLiteral("starting"));
    table->item(index, ResultColumn)->setText({});
}

void SiteBackupWindow::showProgress(int index, const JobProgress& progress, qint64 atMs)
{
    auto* bar = qobject_cast<QProgressBar*>(table->cellWidget(index, ProgressColumn));
    // show() gets the bar together with the report and its time, and what it returns names the
    // stage. Each unit has its own entry in progress_, created on first use, so estimates do not
    // mix.
    table->item(index, StageColumn)->setText(progress_[index].show(*bar, progress, atMs).stage);
}

void SiteBackupWindow::showEnded(int index)
{
    const UnitReport& report = run_->reports().at(index);
    table->item(index, StageColumn)->setText({});
    table->item(index, ResultColumn)->setText(unitResultText(report));
    table->item(index, ChangesColumn)->setText(unitChangesText(report, run_->options().task));
    table->item(index, TimeColumn)->setText(formatDuration(report.ms));
    // The last progress report need not have reached the end, so success fills the bar. After a
    // failure it stays where the unit stopped.
    if (report.succeeded()) {
        qobject_cast<QProgressBar*>(table->cellWidget(index, ProgressColumn))->setValue(100);
    }
    // If this row is selected, its new report may turn "Differences..." on.
    updateButtons();
}

void SiteBackupWindow::finished()
{
    // Only a run that set the status text clears it. The flag drops before updateButtons() reads
    // it, so that a job of the main session counts as another's again.
    if (holdsMainPort_) {
        parts_.mainSession.status().clear();
        holdsMainPort_ = false;
    }
    showStore();
    updateButtons();
}

void SiteBackupWindow::showStore()
{
    // Nothing is written when the run has no store or the store has no result yet.
    if (!store_ || !store_->result()) {
        return;
    }
    const SiteStoreResult& result = *store_->result();
    // The line grows in parts, as in "Commit 1a2b3c4 on main, pushed to origin". The push is
    // mentioned only when there is a remote, and a failure adds its reason at the end.
    QString text =
        result.commit.isEmpty()
            ? QStringLiteral("No new commit on %1").arg(result.branch)
            : QStringLiteral("Commit %1 on %2").arg(result.commit.left(7), result.branch);
    if (!result.remote.isEmpty()) {
        text += result.pushed ? QStringLiteral(", pushed to %1").arg(result.remote)
                              : QStringLiteral(", not pushed");
    }
    if (!result.succeeded()) {
        text += QStringLiteral(": ") + result.reason;
    }
    // Set on success as well, since the label may still be red from an earlier run.
    storeLabel->setStyleSheet(result.succeeded() ? QString() : QStringLiteral("color: red"));
    storeLabel->setText(text);
}

void SiteBackupWindow::showDifferences()
{
    const int row = selectedRow();
    // The same conditions under which the button is on, except that a comparison without
    // differences is let through here.
    if (!run_ || row < 0 || row >= run_->reports().size() || !run_->reports()[row].comparison) {
        return;
    }
    const UnitReport& report = run_->reports()[row];
    auto* dialog =
        new CompareDialog(*report.comparison,
                          QStringLiteral("%1 against %2")
                              .arg(report.unit.name, QDir::toNativeSeparators(report.folder)),
                          parts_.prompts, this);
    // The dialog is shown without blocking, so several can be open at once, and each deletes
    // itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void SiteBackupWindow::closeEvent(QCloseEvent* event)
{
    // Closing stops the run: each unit as Cancel stops it, and the store's push.
    if (run_ && !run_->isFinished()) {
        run_->cancel();
        if (store_) {
            store_->cancel();
        }
    }
    // Accepted without waiting for the units to stop. finished() clears the main window's status
    // line when they have, or the destructor does if the window goes first.
    event->accept();
}

} // namespace zcv::gui
