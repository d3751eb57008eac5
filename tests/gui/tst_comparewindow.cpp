// "Compare with Backup..." and the "Fast transfer" entry of the window, on the fake port and the
// virtual clock.

#include "FileSizeLimit.h"
#include "SimPeer.h"
#include "WindowBench.h"

#include "app/IniFile.h"
#include "backup/BackupJob.h"
#include "gui/CompareTableModel.h"
#include "gui/PageControl.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// The window on a unit of three recipes, with its backup in the folder of the backup page.
struct CompareBench : WindowBench
{
    // Starts the window and backs the unit up, so each test begins with files that match the unit,
    // and a difference is one the test made itself. The config has to be written before startUp()
    // for its settings to count; an empty one writes no file. The backup runs as a job without the
    // page's dialog, and its filter accepts every recipe number.
    explicit CompareBench(const QByteArray& config = {})
        : peer(zsim::UnitState::makeDefault(true, 3))
    {
        port.setPeer(&peer);
        if (!config.isEmpty()) {
            writeFile("config.ini", config);
        }
        QVERIFY(startUp());
        QVERIFY(window.backupRestoreJobs->folders().setPath(backups.path()));
        const std::optional<JobOutcome> backedUp = runJob(JobKind::Backup, [this](JobContext& ctx) {
            return runBackup(ctx, {backups.path(), false, [](int) { return true; }});
        });
        // Checked for a value first, as the outcome cannot be read from an empty optional.
        QVERIFY(backedUp && backedUp->succeeded());
    }
    QAction* compare() { return window.compareJobs->compareAction; }
    // Virtual milliseconds the Restore button's job takes.
    qint64 restoreMs()
    {
        // The clock is virtual, so a paced restore of many seconds costs the test hardly any real
        // time. The -1 for a job that did not settle fails the lower bound in
        // fastTransferIsSavedAndUsed.
        const qint64 start = clock.nowMs();
        window.backupRestore->CmdRestore->click();
        return settle() ? clock.nowMs() - start : -1;
    }

    SimPeer peer;
    QTemporaryDir backups;
};

} // namespace

// The tests run on a CompareBench of their own, apart from differencesLeadTheTable, which builds
// the dialog alone from rows made by hand.
class TestCompareWindow : public QObject
{
    Q_OBJECT
private slots:
    void resultInATableThatSavesAsCsv();
    void differencesLeadTheTable_data();
    void differencesLeadTheTable();
    void compareThatCannotReadShowsNoTable();
    void compareIsOffWhileAJobRuns();
    void fastTransferIsSavedAndUsed();
};

void TestCompareWindow::resultInATableThatSavesAsCsv()
{
    CompareBench b;
    // Changed after the bench's backup, so the file keeps 402 while the unit answers 999. Element
    // 1 is recipe 2, as the saved table shows below.
    b.peer.unit().state().recipes[1][20] = "999";
    b.window.backupRestore->OptionRecipe->setChecked(true); // System.ZC5 left out

    b.compare()->trigger();

    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("1 difference"));
    QCOMPARE(b.peer.unit().linesHeard().count("# R 0 101"), 1); // by the backup only
    CompareDialog* dialog = b.window.compareJobs->resultDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(dialog->summaryLabel->text().endsWith(QStringLiteral("\n1 difference")));
    // Only the difference at first; all 75 rows once the box is cleared, the difference on top.
    CompareTableModel& model = dialog->model();
    QVERIFY(dialog->onlyDifferencesBox->isChecked());
    QCOMPARE(model.rowCount(), 1);
    dialog->onlyDifferencesBox->click();
    QCOMPARE(model.rowCount(), 3 * 25);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Unit"));
    // Reads a cell as the view shows it: column 1 is the parameter, 3 the unit's value and 4 the
    // mark for a difference.
    const auto cell = [&](int row, int column) {
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    };
    QCOMPARE(cell(0, 1), QStringLiteral("Moisture gain"));
    QCOMPARE(cell(0, 3), QStringLiteral("999"));
    // Below the difference the rows go on in the compare's order, beginning with recipe 1's first
    // parameter.
    QCOMPARE(cell(1, 1), QStringLiteral("First Mix Time"));
    // Bold type, tint and "yes" have to agree in each row, and with one difference they belong to
    // row 0 alone.
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool bold = model.data(model.index(row, 0), Qt::FontRole).value<QFont>().bold();
        const bool tinted = model.data(model.index(row, 0), Qt::BackgroundRole).isValid();
        QCOMPARE(bold, row == 0);
        QCOMPARE(tinted, row == 0);
        QCOMPARE(cell(row, 4), row == 0 ? QStringLiteral("yes") : QString());
    }
    dialog->onlyDifferencesBox->click();
    QCOMPARE(model.rowCount(), 1);

    const QString csv = b.filePath("result.csv");
    b.prompts.saveAnswers = {csv};
    dialog->saveCsvButton->click();
    const QByteArray saved = readFile(csv);
    // Every row in the compare's order, whatever the table shows.
    QVERIFY(saved.startsWith("Recipe,Parameter,File,Unit,Differs\r\n1,First Mix Time,"));
    // The difference stands at its own place under recipe 2 here, though the table has it on top
    // and is filtered to that one row.
    QVERIFY(saved.contains("\r\n2,Moisture gain,402,999,yes\r\n"));
    // One header line and 75 rows make 76 line ends.
    QCOMPARE(saved.count("\r\n"), 1 + 3 * 25);
    QCOMPARE(b.prompts.fileChoices.last().filterPattern, QStringLiteral("*.csv"));
#ifdef Q_OS_LINUX
    // A disk that fills up while the table is saved again: the earlier file stays whole.
    {
        // Half the size of the good file lets the write begin and then fail partway. The inner
        // block ends the limit before the checks go on.
        const FileSizeLimit limit(rlim_t(saved.size() / 2));
        b.prompts.saveAnswers = {csv};
        dialog->saveCsvButton->click();
    }
    // The failed save must leave the old content complete, neither cut short nor emptied.
    QCOMPARE(readFile(csv), saved);
    QCOMPARE(b.prompts.messages.last(),
             QStringLiteral("The table could not be saved - please check the file name"));
#endif
}

void TestCompareWindow::differencesLeadTheTable_data()
{
    // The compare's rows as marks, "x" for one that differs; each row's parameter is its number.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("shownAll");
    QTest::addColumn<QString>("shownFiltered");
    QTest::addColumn<QString>("summary");

    // Without differences the filtered table is empty, and the full one keeps its order.
    QTest::newRow("none") << "----"
                          << "0123"
                          << ""
                          << "No differences";
    QTest::newRow("one at the end") << "---x"
                                    << "3012"
                                    << "3"
                                    << "1 difference";
    // Rows 1, 3 and 4 differ and come first, then 0, 2 and 5 follow. Both groups keep their inner
    // order, which gives "134025", and "134" when filtered.
    QTest::newRow("several, kept in order") << "-x-xx-"
                                            << "134025"
                                            << "134"
                                            << "3 differences";
    QTest::newRow("all") << "xx"
                         << "01"
                         << "01"
                         << "2 differences";
}

// Checks the order of the rows without a unit or a window: the marks become a Comparison, and the
// dialog's rows are read back as a string of digits.
void TestCompareWindow::differencesLeadTheTable()
{
    QFETCH(QString, rows);
    QFETCH(QString, shownAll);
    QFETCH(QString, shownFiltered);
    QFETCH(QString, summary);

    Comparison comparison;
    for (int i = 0; i < rows.size(); ++i) {
        const bool differs = rows[i] == QLatin1Char('x');
        // The row's number serves as its parameter name, so the names read down the table spell
        // the order. This needs fewer than ten rows, one digit each.
        comparison.values.append({ComparedValue::Value, 1, QString::number(i), QByteArray("5"),
                                  QByteArray(differs ? "6" : "5"), differs});
    }
    ScriptedPrompts prompts;
    CompareDialog dialog(comparison, QStringLiteral("/backups"), prompts);
    QCOMPARE(dialog.summaryLabel->text(), QStringLiteral("/backups\n") + summary);
    const auto shown = [&] {
        QString order;
        for (int row = 0; row < dialog.model().rowCount(); ++row) {
            order += dialog.model().data(dialog.model().index(row, 1), Qt::DisplayRole).toString();
        }
        return order;
    };
    // The filter is on when the dialog opens, so the filtered order is checked before the box is
    // cleared.
    QCOMPARE(shown(), shownFiltered);
    // setChecked sends toggled but not clicked, so the filter has to follow the box's state and
    // not the mouse.
    dialog.onlyDifferencesBox->setChecked(false);
    QCOMPARE(shown(), shownAll);
    QCOMPARE(dialog.model().comparison().values, comparison.values); // the CSV is made from it
}

void TestCompareWindow::compareThatCannotReadShowsNoTable()
{
    CompareBench b;
    // The bench's own folder exists but holds no backup, as the bench put its pair into a separate
    // one.
    QVERIFY(b.window.backupRestoreJobs->folders().setPath(b.filePath(".")));
    b.compare()->trigger();
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Backup File not found - please check directory"));
    QVERIFY(!b.window.compareJobs->resultDialog());
}

void TestCompareWindow::compareIsOffWhileAJobRuns()
{
    CompareBench b;
    bool offDuringRestore = false;
    // The job's body does nothing but look at the window, so the unit stays as it was backed up,
    // and the compare further down can still end with "No differences".
    b.runJob(JobKind::Restore, [&](JobContext&) {
        // A job looks at the widgets through inWindow, which runs the check on the window's
        // thread.
        b.inWindow([&] {
            offDuringRestore = !b.compare()->isEnabled() && b.window.MnuFastTransfer->isEnabled();
        });
        return JobOutcome::success("Finished");
    });
    QVERIFY(offDuringRestore);
    QVERIFY(b.compare()->isEnabled());

    // During the compare: the job buttons and the pages are off, the preference stays live.
    bool checked = false;
    // The hook is called again and again while the clock is pumped; checked lets the block run
    // once.
    b.clock.setPumpHook([&] {
        if (!checked && !b.peer.unit().linesHeard().isEmpty()) {
            checked = true;
            b.inWindow([&] {
                QVERIFY(!b.compare()->isEnabled());
                QVERIFY(!b.window.backupRestore->CmdBackUp->isEnabled());
                QVERIFY(!b.window.mixLog->CmdMixLog->isEnabled());
                QVERIFY(!b.window.MainTab->isEnabled());
                QVERIFY(b.window.MnuFastTransfer->isEnabled());
            });
        }
    });
    b.compare()->trigger();
    QVERIFY(b.settle());
    // Checks inside a hook that never ran would pass unnoticed, so this one proves that they ran.
    QVERIFY(checked);
    QCOMPARE(b.status.text(), QStringLiteral("No differences"));
    QVERIFY(b.compare()->isEnabled() && b.window.MainTab->isEnabled());
}

void TestCompareWindow::fastTransferIsSavedAndUsed()
{
    CompareBench b("[Settings]\r\nPort=1\r\nFastTransfer=1\r\n");
    b.window.backupRestore->OptionRecipe->setChecked(true);
    // The setting comes from the config file written before the start.
    QVERIFY(b.window.MnuFastTransfer->isChecked());
    // Three recipes of 25 values and 3 more writes each, and "*3": at 500 ms each when paced.
    const qint64 fastMs = b.restoreMs();
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));

    b.window.MnuFastTransfer->trigger();
    QVERIFY(!b.window.MnuFastTransfer->isChecked());
    // Read back from the file itself, which shows that the menu entry saves at once and not at the
    // window's closing.
    QCOMPARE(ReadIniValue("Settings", "FastTransfer", b.run.ConfigPath), QStringLiteral("0"));
    const qint64 pacedMs = b.restoreMs();
    // 25 values and 3 more writes are 28 for each recipe; three recipes and the one extra write
    // make 85, at 500 ms each 42500 ms.
    QVERIFY(pacedMs >= (1 + 3 * 28) * 500);
    // The fast restore has to take less than a fifth of the paced one; on failure the message
    // gives both times.
    QVERIFY2(fastMs * 5 < pacedMs, qPrintable(QStringLiteral("%1 %2").arg(fastMs).arg(pacedMs)));

    b.window.MnuFastTransfer->trigger();
    QCOMPARE(ReadIniValue("Settings", "FastTransfer", b.run.ConfigPath), QStringLiteral("1"));
    // Saving one key must leave the others in the section alone.
    QCOMPARE(ReadIniValue("Settings", "Port", b.run.ConfigPath), QStringLiteral("1"));
}

QTEST_MAIN(TestCompareWindow)
#include "tst_comparewindow.moc"
