// Not a test: drives the mix log viewer offscreen on a log made by zcv-sim's unit model.
//   mixlogviewer-tool bench [RECORDS] [RUNS]   times opening the log and drawing every chart
//   mixlogviewer-tool screenshot OUT.png       renders the viewer with a selection to a PNG
// Run with QT_QPA_PLATFORM=offscreen (scripts/bench-mixlog-viewer.sh,
// scripts/screenshot-mixlog-viewer.sh).

#include "MixLog.h"
#include "ScriptedPrompts.h"
#include "ToolPicture.h"

#include "gui/MixLogViewer.h"
#include "mixlog/MixLogFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace zcv;
using namespace zcv::gui;

namespace {

// One download's section of the simulated unit's log, as the download writes it.
bool writeLog(const QString& path, int records)
{
    QByteArray bytes =
        mixlogfile::sectionHead(QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)), QLocale::c());
    for (const QByteArray& record : zsim::makeMixLog(records)) {
        bytes += record + "\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The processor time of this thread: on a machine shared with other work, the wall time says
// more about the others than about the viewer.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int bench(int records, int runs)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("MixLog.txt");
    if (!writeLog(log, records)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(log));
        return 1;
    }
    test::ScriptedPrompts prompts;
    QList<double> totals;
    QList<double> cpuTotals;
    for (int run = 0; run < runs; ++run) {
        MixLogViewer viewer(prompts);
        viewer.resize(1280, 900);
        viewer.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        if (!viewer.openFile(log)) {
            return 1;
        }
        const qint64 opened = timer.nsecsElapsed();
        for (MixLogChartView* chart : viewer.charts) {
            chart->grab(); // paints the chart as the screen would
        }
        const qint64 drawn = timer.nsecsElapsed();
        const double cpu = cpuMs() - cpuStart;
        std::printf("run %d: %d records, open %.1f ms, draw 4 charts %.1f ms, total %.1f ms "
                    "(processor %.1f ms)\n",
                    run + 1, int(viewer.chartRows().size()), opened / 1e6, (drawn - opened) / 1e6,
                    drawn / 1e6, cpu);
        totals.append(drawn / 1e6);
        cpuTotals.append(cpu);
    }
    std::sort(totals.begin(), totals.end());
    std::sort(cpuTotals.begin(), cpuTotals.end());
    std::printf("median of %d runs: %.1f ms, processor %.1f ms (goal: under 300 ms)\n", runs,
                totals[totals.size() / 2], cpuTotals[cpuTotals.size() / 2]);
    return 0;
}

int screenshot(const QString& out)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("ZeltoControlVMixLog.txt");
    if (!writeLog(log, 60)) {
        return 1;
    }
    test::ScriptedPrompts prompts;
    MixLogViewer viewer(prompts);
    viewer.resize(1280, 900);
    viewer.show();
    if (!viewer.openFile(log)) {
        return 1;
    }
    // A few batches selected, so that the picture shows the marks and their statistics.
    QItemSelectionModel* selection = viewer.table->selectionModel();
    for (const int row : {20, 21, 22, 23, 24, 25}) {
        selection->select(viewer.table->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return saveToolPicture(viewer, out);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("bench")) {
        return bench(args.value(1, QStringLiteral("10000")).toInt(),
                     std::max(1, args.value(2, QStringLiteral("5")).toInt()));
    }
    if (args.value(0) == QLatin1String("screenshot") && args.size() == 2) {
        return screenshot(args[1]);
    }
    std::fprintf(stderr, "usage: mixlogviewer-tool bench [RECORDS] [RUNS] | screenshot OUT.png\n");
    return 2;
}
