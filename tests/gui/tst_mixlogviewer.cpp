// The mix log viewer on a log file: opened from the "Tools" menu, its filter, its selection, its
// reload and its exports. Files are chosen through scripted prompts.

#include "SimPeer.h"
#include "WindowBench.h"
#include "ZcvProgram.h"

#include "app/IniFile.h"
#include "gui/MixLogFilterModel.h"
#include "gui/MixLogTableModel.h"
#include "gui/MixLogViewer.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// The title line ends in a bare "\r", so in Head + Records the first batch follows with no "\n"
// between. The tests still expect all five records to be read, so the reader has to end a line at
// that "\r".
const QByteArray Head = "#==========================================================#\r\n"
                        "   Zelto-Control V Utilities: KQ0917 V7.6\r\n"
                        "#==========================================================#\r\n"
                        "Mix Log Created: 12/15/26  2:03:53 PM\r\n"
                        "\r\n"
                        "Batch No./Recipe No. Control Method\tDry Moisture %\tCalc Target %\t"
                        "Final %\tTotal Water\r";

// Recipe 3 three times, recipes 5 and 12 once; "Auto" three times.
const QByteArray Records = "0001/03 Auto\t2.50\t6.10\t6.00\t100.0\r\n"
                           "0002/05 Calc\t3.00\t6.20\t6.40\t110.0\r\n"
                           "0003/03 Preset\t2.80\t6.30\t6.20\t105.0\r\n"
                           "0004/03 Auto\t2.60\t6.40\t6.50\t96.0\r\n"
                           "0005/12 Auto\t2.90\t6.00\t6.10\t90.0\r\n";

// The viewer on its own, on a log in a folder of its own.
struct ViewerBench
{
    // The viewer gets prompts at construction, so its file dialogs are answered by the script
    // instead of waiting for a user. A test must fill openAnswers or saveAnswers before it clicks.
    ViewerBench() : viewer(prompts)
    {
        writeFile(log, Head + Records);
        viewer.resize(1100, 820);
        // Shown at a fixed size so that the layout gives the charts real rectangles. The click
        // test works out its mouse position from view->rect().
        viewer.show();
        if (!viewer.openFile(log)) {
            // qFatal stops the whole test program. A QVERIFY would return only from this
            // constructor, and the test would go on with no log open.
            qFatal("fixture not read");
        }
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    void choose(QComboBox* box, const QString& text)
    {
        // The text must match an entry exactly, "03" and not "3". If it is missing, QVERIFY2
        // records the failure but returns only from this helper, so the calling test runs on.
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    }
    // Reads the model behind the table view, so the batches come filtered and in the order they
    // are sorted on screen. viewer.model() is the unfiltered one.
    QStringList tableBatches() const
    {
        QStringList batches;
        const QAbstractItemModel* model = viewer.table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            batches.append(model->index(row, MixLogTableModel::BatchColumn).data().toString());
        }
        return batches;
    }
    // One cell per recipe with shown or selected batches, then the "All" row. The tests use column
    // 0 for the recipe, 1 for the number of batches and 2 for the mean of Final %. Each cell read
    // must have an item, as item() gives null for an empty one.
    QStringList statsColumn(int column) const
    {
        QStringList cells;
        for (int row = 0; row < viewer.statsTable->rowCount(); ++row) {
            cells.append(viewer.statsTable->item(row, column)->text());
        }
        return cells;
    }
    // The points marked in the first chart, by batch.
    QStringList markedBatches() const
    {
        // Walks the points from left to right, so the result is in the chart's order, whatever the
        // sorting of the table or the order of selecting.
        QStringList batches;
        const MixLogChart& chart = viewer.charts.first()->chart();
        for (int i = 0; i < chart.pointCount(); ++i) {
            if (chart.isMarked(i)) {
                batches.append(chart.batches[i]);
            }
        }
        return batches;
    }

    // The order of these members matters: log is built from folder, and viewer from prompts.
    // Destruction runs backwards, so the viewer is gone before its prompts and before the folder
    // is deleted.
    QTemporaryDir folder;
    const QString log = folder.filePath("Mix.txt");
    ScriptedPrompts prompts;
    MixLogViewer viewer;
};

} // namespace

// Each test builds its own bench with its own folder, so no test depends on another having run.
// The first two go through the main window and its menu, the rest use the viewer alone.
class TestMixLogViewer : public QObject
{
    Q_OBJECT
private slots:
    void openedFromToolsMenuOnTheLastDownload();
    void withoutALastLogTheMenuAsksForOne();
    void filterNarrowsTableChartsAndStatistics();
    void tableSelectionMarksPointsAndAClickSelectsTheRow();
    void reloadShowsAppendedBatches();
    void csvBytesEqualZcvExport_data();
    void csvBytesEqualZcvExport();
    void chartsSaveAsPngAndPdf();
    void unreadableFileKeepsWhatIsShown();
};

void TestMixLogViewer::openedFromToolsMenuOnTheLastDownload()
{
    WindowBench b;
    SimPeer unit; // 20 batches
    // The peer has to be on the line before startUp(), which already probes the port.
    b.port.setPeer(&unit);
    QVERIFY(b.startUp());
    const QString log = b.filePath("log.txt");
    b.prompts.saveAnswers = {log};
    b.window.mixLog->CmdMixLog->click();
    // The click only starts the download, which runs on the session's thread. Nothing below may be
    // checked before settle() has seen it end.
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Mix log captured - file closed"));
    // This entry links the two halves of the test: the download stores its path here, and the menu
    // entry then opens that path without a prompt.
    QCOMPARE(ReadIniValue("Settings", "LastMixLog", b.run.ConfigPath), log);

    b.window.mixLogViewer->viewerAction->trigger();
    MixLogViewer* viewer = b.window.mixLogViewer->viewer();
    QVERIFY(viewer && viewer->isVisible());
    QVERIFY(b.prompts.fileChoices.size() == 1); // the download's only: the viewer asked nothing
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Mix Log Viewer - ") + log);
    QCOMPARE(viewer->table->model()->rowCount(), 20);
    QCOMPARE(viewer->table->model()->columnCount(), 3 + 20);
    QCOMPARE(viewer->countsLabel->text(),
             QStringLiteral("20 records read, 0 repeats skipped, 0 lines not read"));
    QCOMPARE(viewer->charts.size(), 4);
    QCOMPARE(viewer->charts[0]->chart().pointCount(), 20);

    // A second click brings the same viewer back.
    b.window.mixLogViewer->viewerAction->trigger();
    QCOMPARE(b.window.mixLogViewer->viewer(), viewer);
}

void TestMixLogViewer::withoutALastLogTheMenuAsksForOne()
{
    WindowBench b;
    // LastMixLog names a file that was never written, so the menu entry has a path but nothing to
    // open and must fall back to asking.
    b.writeFile("config.ini",
                "[Settings]\r\nLastMixLog=" + b.filePath("gone.txt").toLatin1() + "\r\n");
    b.writeFile("Mix.txt", Head + Records);
    QVERIFY(b.startUp());
    b.prompts.openAnswers = {b.filePath("Mix.txt")};

    // Runs while the file prompt is being answered, inside trigger() below. It is the only moment
    // to see the viewer with no log open; after trigger() the same button is checked to be
    // enabled.
    b.prompts.onAsk = [&] {
        // Asked before anything is open: nothing to reload or save yet.
        MixLogViewer* viewer = b.window.mixLogViewer->viewer();
        QVERIFY(!viewer->reloadButton->isEnabled());
        QVERIFY(!viewer->saveCsvButton->isEnabled());
        QVERIFY(!viewer->savePngButtons[3]->isEnabled());
    };
    b.window.mixLogViewer->viewerAction->trigger();
    QCOMPARE(b.prompts.fileChoices.size(), 1);
    QVERIFY(b.window.mixLogViewer->viewer()->saveCsvButton->isEnabled());
    QVERIFY(b.prompts.fileChoices[0].mustExist);
    QCOMPARE(b.prompts.fileChoices[0].filterPattern, QStringLiteral("*.txt"));
    MixLogViewer* viewer = b.window.mixLogViewer->viewer();
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Mix Log Viewer - ") + b.filePath("Mix.txt"));
    QCOMPARE(viewer->table->model()->rowCount(), 5);
}

void TestMixLogViewer::filterNarrowsTableChartsAndStatistics()
{
    ViewerBench b;
    // As the log writes them, in number order.
    QCOMPARE(b.viewer.recipeFilter->count(), 4);
    QCOMPARE(b.viewer.recipeFilter->itemText(1), QStringLiteral("03"));
    QCOMPARE(b.viewer.recipeFilter->itemText(3), QStringLiteral("12"));
    // The statistics show the recipe as a number, "3" where the filter list has "03".
    QCOMPARE(b.statsColumn(0), QStringList({"3", "5", "12", "All"}));
    QCOMPARE(b.viewer.statsLabel->text(), QStringLiteral("Statistics of the 5 shown batches"));

    b.choose(b.viewer.recipeFilter, "03");
    const QStringList recipe3{"0001", "0003", "0004"};
    QCOMPARE(b.tableBatches(), recipe3);
    for (MixLogChartView* chart : b.viewer.charts) {
        QCOMPARE(chart->chart().batches, recipe3);
    }
    // The series follow the log's columns: 0 is Dry Moisture %, 1 Calc Target %, 2 Final %, 3
    // Total Water.
    QCOMPARE(b.viewer.charts[0]->chart().series[2].values, QList<double>({6.00, 6.20, 6.50}));
    QCOMPARE(b.statsColumn(0), QStringList({"3", "All"}));
    QCOMPARE(b.statsColumn(1), QStringList({"3", "3"}));
    // (6.00 + 6.20 + 6.50) / 3 = 6.233, shown as "6.23". With one recipe left, its row and the
    // "All" row agree.
    QCOMPARE(b.statsColumn(2), QStringList({"6.23", "6.23"})); // mean of Final %

    // Both filters apply together: of recipe 3's batches, 0003 drops out because its method is
    // Preset.
    b.choose(b.viewer.methodFilter, "Auto");
    QCOMPARE(b.tableBatches(), QStringList({"0001", "0004"}));
    QCOMPARE(b.viewer.charts[3]->chart().batches, QStringList({"0001", "0004"}));
    QCOMPARE(b.statsColumn(1), QStringList({"2", "2"}));

    // Lifting the recipe filter leaves the method filter in force, so only 0005 joins. Recipe 5
    // has no Auto batch and therefore no statistics row.
    b.choose(b.viewer.recipeFilter, "All recipes");
    QCOMPARE(b.tableBatches(), QStringList({"0001", "0004", "0005"}));
    QCOMPARE(b.statsColumn(0), QStringList({"3", "12", "All"}));
}

void TestMixLogViewer::tableSelectionMarksPointsAndAClickSelectsTheRow()
{
    ViewerBench b;
    // Sorted by Final %, highest first: 0004, 0002, 0003, 0005, 0001.
    b.viewer.table->sortByColumn(MixLogTableModel::FirstLogColumn + 3, Qt::DescendingOrder);
    QCOMPARE(b.tableBatches(), QStringList({"0004", "0002", "0003", "0005", "0001"}));

    QItemSelectionModel* selection = b.viewer.table->selectionModel();
    // Without a Clear flag each select() adds to the selection, so rows 0 and 4, batches 0004 and
    // 0001, end up selected together.
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    selection->select(b.viewer.table->model()->index(0, 0), rows);
    selection->select(b.viewer.table->model()->index(4, 0), rows);
    QCOMPARE(b.markedBatches(), QStringList({"0001", "0004"})); // in the log's order
    QCOMPARE(b.viewer.statsLabel->text(), QStringLiteral("Statistics of the 2 selected batches"));
    QCOMPARE(b.statsColumn(0), QStringList({"3", "All"}));
    QCOMPARE(b.statsColumn(1), QStringList({"2", "2"}));
    // The mean now covers the selected batches only: (6.00 + 6.50) / 2 = 6.25.
    QCOMPARE(b.statsColumn(2), QStringList({"6.25", "6.25"}));

    // A click on the third point of the water chart selects batch 0003 alone.
    MixLogChartView* view = b.viewer.charts[1];
    // Taken from the widget's own rectangle, so that xOf() gives a position in the coordinates
    // mouseClick() expects.
    const QRectF plot = view->chart().plotArea(view->rect());
    QTest::mouseClick(view, Qt::LeftButton, {},
                      QPointF(view->chart().xOf(2, plot), plot.center().y()).toPoint());
    const QModelIndexList chosen = selection->selectedRows();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0].row(), 2); // 0003 in the sorted table
    QCOMPARE(b.markedBatches(), QStringList({"0003"}));
    QCOMPARE(b.statsColumn(0), QStringList({"3", "All"}));

    // A click beside the plot leaves the selection as it is.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(selection->selectedRows().size(), 1);

    // The filter hides a selected row: its mark goes with it.
    b.choose(b.viewer.methodFilter, "Auto");
    // Batch 0003 is Preset, so "Auto" hides it. With no selected row left, the statistics go back
    // to all shown batches: 0001, 0004 and 0005.
    QCOMPARE(b.markedBatches(), QStringList());
    QCOMPARE(b.viewer.statsLabel->text(), QStringLiteral("Statistics of the 3 shown batches"));
}

void TestMixLogViewer::reloadShowsAppendedBatches()
{
    ViewerBench b;
    b.choose(b.viewer.recipeFilter, "03");
    // Another download appended: the same five again and two new ones.
    QFile file(b.log);
    QVERIFY(file.open(QIODevice::Append));
    // The title block is written again too, so the reader meets a second set of column titles in
    // the middle of the file.
    file.write(Head + Records +
               "0006/03 Auto\t2.70\t6.10\t6.30\t101.0\r\n"
               "0007/07 Auto\t2.40\t6.20\t6.20\t99.0\r\n");
    // Closing writes out the buffered bytes. Without it the reload could miss the new batches.
    file.close();
    QCOMPARE(b.tableBatches(), QStringList({"0001", "0003", "0004"})); // not followed

    b.viewer.reloadButton->click();
    // 5 records from before and 7 appended make 12. The 5 repeats are skipped, which leaves the 7
    // rows checked at the end.
    QCOMPARE(b.viewer.countsLabel->text(),
             QStringLiteral("12 records read, 5 repeats skipped, 0 lines not read"));
    QCOMPARE(b.viewer.recipeFilter->currentText(), QStringLiteral("03")); // the choice kept
    // 0006 is of recipe 3 and appears at once. 0007 is of recipe 7, so the kept filter hides it,
    // though its recipe is now offered in the list.
    QCOMPARE(b.tableBatches(), QStringList({"0001", "0003", "0004", "0006"}));
    QCOMPARE(b.viewer.charts[2]->chart().pointCount(), 4);
    QCOMPARE(b.statsColumn(1), QStringList({"4", "4"}));
    QVERIFY(b.viewer.recipeFilter->findText("07") > 0);
    QCOMPARE(b.viewer.model().rowCount(), 7);
}

void TestMixLogViewer::csvBytesEqualZcvExport_data()
{
    QTest::addColumn<int>("styleIndex");
    QTest::addColumn<QStringList>("options");

    // Each row pairs an entry of the viewer's style box with the command line option that should
    // give the same bytes.
    QTest::newRow("commas") << 0 << QStringList();
    QTest::newRow("semicolons") << 1 << QStringList{"--semicolon"};
}

void TestMixLogViewer::csvBytesEqualZcvExport()
{
    QFETCH(int, styleIndex);
    QFETCH(QStringList, options);

    ViewerBench b;
    b.choose(b.viewer.recipeFilter, "03"); // the export holds the whole log, as zcv's does
    b.viewer.csvStyleBox->setCurrentIndex(styleIndex);
    b.prompts.saveAnswers = {b.path("viewer.csv")};
    b.viewer.saveCsvButton->click();
    QCOMPARE(b.prompts.messages, QStringList());
    QCOMPARE(b.prompts.fileChoices.last().filterPattern, QStringLiteral("*.csv"));

    const Run zcv =
        runZcv(QStringList{"mixlog-export", b.log, "--csv", b.path("zcv.csv")} + options);
    QCOMPARE(zcv.exitCode, 0);
    const QByteArray expected = readFile(b.path("zcv.csv"));
    // The title row and five batches. This rules out two empty files comparing equal, and shows
    // that the filter on recipe 3 did not cut the export down to three batches.
    QVERIFY(expected.count("\r\n") == 6);
    QCOMPARE(readFile(b.path("viewer.csv")), expected);

    // Not onto the log itself.
    b.prompts.saveAnswers = {b.log};
    b.viewer.saveCsvButton->click();
    QCOMPARE(b.prompts.messages, QStringList{"The CSV file must be another file than the mix log"});
    // The refusal must come before the file is opened for writing, or the log would already be
    // emptied.
    QCOMPARE(readFile(b.log), Head + Records);
}

void TestMixLogViewer::chartsSaveAsPngAndPdf()
{
    ViewerBench b;
    // The answers are used in order: the first save prompt gets the PNG name, the second the PDF
    // name.
    b.prompts.saveAnswers = {b.path("water.png"), b.path("charts.pdf")};
    b.viewer.savePngButtons[1]->click();
    b.viewer.savePdfButton->click();
    QCOMPARE(b.prompts.messages, QStringList());
    QCOMPARE(b.prompts.fileChoices[0].initialName, QStringLiteral("MixLogWater.png"));
    const QImage png(b.path("water.png"));
    QCOMPARE(png.size(), QSize(800, 400));
    // Total Water, the fourth series, in its colour.
    const QColor purple(148, 103, 189);
    int purplePixels = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            // Only exact matches count, so antialiased edge pixels are left out.
            purplePixels += QColor(png.pixel(x, y)) == purple ? 1 : 0;
        }
    }
    QVERIFY(purplePixels > 20);
    const QByteArray pdf = readFile(b.path("charts.pdf"));
    QVERIFY(pdf.startsWith("%PDF-"));
    // The character after "/Page" keeps the page tree's "/Type /Pages" out of the count. One page
    // is expected for all charts.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "),
             1);

    // A file that cannot be written is reported.
    b.prompts.saveAnswers = {b.log + "/chart.png", b.log + "/charts.pdf"};
    // The log is a file, not a folder, so no file can be created beneath its path. Each button
    // must report this once.
    b.viewer.savePngButtons[0]->click();
    b.viewer.savePdfButton->click();
    QCOMPARE(b.prompts.messages,
             QStringList(2, "The file could not be saved - please check the file name"));
}

void TestMixLogViewer::unreadableFileKeepsWhatIsShown()
{
    ViewerBench b;
    writeFile(b.path("other.txt"), "no title line here\r\n");
    b.prompts.openAnswers = {b.path("other.txt")};
    b.viewer.openButton->click();
    QCOMPARE(b.prompts.messages,
             QStringList{b.path("other.txt") +
                         " is no mix log: it holds no line of mix log column titles"});
    // The failed open must leave both the title and the five batches of the earlier log in place.
    QCOMPARE(b.viewer.windowTitle(), QStringLiteral("Mix Log Viewer - ") + b.log);
    QCOMPARE(b.viewer.model().rowCount(), 5);
}

QTEST_MAIN(TestMixLogViewer)
#include "tst_mixlogviewer.moc"
