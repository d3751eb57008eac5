// zcv site backup, compare and history against several zcv-sim units at once, in real time:
// the table, the exit status, Ctrl+C part-way and the site lock.

#include "SimProcess.h"
#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zcv::test;

namespace {

// A site of units on zcv-sim, one of them silent, with its site file and its root folder.
struct SimSite
{
    explicit SimSite(const QList<QStringList>& simOptions)
    {
        for (const QStringList& options : simOptions) {
            sims.push_back(std::make_unique<SimProcess>(options));
        }
    }

    bool start()
    {
        QString text = QStringLiteral("[Site]\nName=Test Plant\nFolder=Backups\nRetries=0\n");
        for (size_t i = 0; i < sims.size(); ++i) {
            if (!sims[i]->start()) {
                qWarning("%s", qPrintable(sims[i]->error()));
                return false;
            }
            text += QStringLiteral("\n[Mixer %1]\nPort=%2\n").arg(i + 1).arg(sims[i]->devicePath());
        }
        writeFile(siteFile(), text.toUtf8());
        return true;
    }

    QString siteFile() const { return dir.filePath(QStringLiteral("site.ini")); }
    QString unitFolder(int n) const
    {
        return dir.filePath(QStringLiteral("Backups/Mixer %1").arg(n));
    }
    QString traces() const { return dir.filePath(QStringLiteral("traces")); }

    QStringList args(const QString& command, const QStringList& more = {}) const
    {
        QStringList a{QStringLiteral("site"), command, siteFile()};
        if (command == QLatin1String("backup")) {
            a << QStringLiteral("--trace") << traces();
        }
        return a + more;
    }

    // Shows the units' wire traces with the run when the test fails.
    void showTraces(Run& run) const
    {
        for (const QFileInfo& trace : QDir(traces()).entryInfoList(QDir::Files)) {
            run.showFile(trace.filePath());
        }
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimProcess>> sims;
};

QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Whether a backup run in folder has read the unit's identification into a new file.
bool readingInto(const QString& folder)
{
    return QFileInfo(folder + "/.System.ZC5.new").size() > 20;
}

// The files a backup leaves only while it runs, or after a run it did not clean up.
QStringList unfinishedFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.new"), QStringLiteral(".backup-*")},
                                  QDir::Files | QDir::Hidden);
}

} // namespace

class TestSiteCommands : public QObject
{
    Q_OBJECT

private slots:
    void backUpThenCompareEveryUnit()
    {
        SimSite site({{"--recipes", "2"}, {"--recipes", "3", "--delay", "20"}, {"--silent"}});
        QVERIFY(site.start());

        RunOptions onTerminal;
        onTerminal.terminal = Terminal::StandardError;
        Run backup = runZcv(site.args("backup", {"--fast", "--json", site.dir.filePath("s.json")}),
                            onTerminal);
        site.showTraces(backup);
        QCOMPARE(backup.exitCode, 1);
        const QStringList table = lines(backup.out);
        QCOMPARE(table.size(), 4);
        QVERIFY2(table.at(0).contains(QRegularExpression("^UNIT +RESULT +RECIPES +CHANGES +TIME$")),
                 qPrintable(table.at(0)));
        QVERIFY(table.at(1).contains(QRegularExpression("^Mixer 1 +ok +1-2 +first +0:\\d\\d$")));
        QVERIFY(table.at(2).contains(QRegularExpression("^Mixer 2 +ok +1-3 +first +0:\\d\\d$")));
        QVERIFY2(table.at(3).contains(QRegularExpression("^Mixer 3 +Error - no response.* +- +- ")),
                 qPrintable(table.at(3)));
        // The units' lines and the count below them were drawn on the terminal.
        QVERIFY2(backup.terminal.contains("Mixer 2") && backup.terminal.contains("of 3 done"),
                 qPrintable(backup.terminal));
        QVERIFY(readFile(site.dir.filePath("s.json")).contains("\"no-answer\""));
        QVERIFY(QFile::exists(site.unitFolder(2) + "/Recipes.ZC5"));
        // A trace per unit, named after it.
        QCOMPARE(QDir(site.traces()).entryList(QDir::Files),
                 (QStringList{"Mixer 1.trace", "Mixer 2.trace", "Mixer 3.trace"}));

        Run compare =
            runZcv(site.args("compare", {"--fast", "--unit", "Mixer 1", "--unit", "mixer 2"}));
        QCOMPARE(compare.exitCode, 0);
        QCOMPARE(lines(compare.out).size(), 3);
        QVERIFY(lines(compare.out).at(2).contains(QRegularExpression("^Mixer 2 +ok +1-3 +0 +")));

        Run history = runZcv(site.args("history"));
        QCOMPARE(history.exitCode, 0);
        QVERIFY2(lines(history.out)
                     .at(3)
                     .contains(QRegularExpression(
                         "^Mixer 3 +- +\\d{4}-\\d\\d-\\d\\d [0-9:]+ +Error - no")),
                 qPrintable(history.out));
    }

    void ctrlCStopsEveryUnitAndEachFolderStaysWhole()
    {
        SimSite site({{"--recipes", "6"}, {"--recipes", "6"}});
        QVERIFY(site.start());
        // On a terminal, so that its progress wakes the wait below as the units read.
        RunOptions onTerminal;
        onTerminal.terminal = Terminal::StandardError;
        ProgramRun zcv(zcvProgram(), site.args("backup"), onTerminal);
        QVERIFY(zcv.start());
        const QString one = site.unitFolder(1);
        const QString two = site.unitFolder(2);
        QVERIFY(zcv.waitFor([one, two] { return readingInto(one) && readingInto(two); },
                            "both units reading"));

        // While it runs, a second run on the same root is refused.
        Run second = runZcv(site.args("backup"));
        QCOMPARE(second.exitCode, 1);
        QCOMPARE(second.err, QStringLiteral("zcv: site in use\n"));

        zcv.sendSignal(SIGINT);
        QVERIFY(zcv.finish());
        Run& run = zcv.run();
        site.showTraces(run);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.terminal.contains("zcv: interrupted"), qPrintable(run.terminal));
        QVERIFY2(lines(run.out).at(1).contains("Backup cancelled"), qPrintable(run.out));
        for (int n : {1, 2}) {
            // What each unit had read went into an incomplete entry; nothing is left beside.
            QCOMPARE(unfinishedFiles(site.unitFolder(n)), QStringList());
            QVERIFY(!QFile::exists(site.unitFolder(n) + "/Recipes.ZC5"));
            const QStringList entries =
                QDir(site.unitFolder(n) + "/History").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            QCOMPARE(entries.size(), 1);
        }
    }

    // Without a settings file, as under the nightly service's user, a COM number names no
    // device; with one that maps it, the unit runs on the mapped device.
    void comNumbersNeedTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString zcv = dir.filePath("zcv");
        QVERIFY(QFile::copy(zcvProgram(), zcv));
        const QString file = dir.filePath("site.ini");
        writeFile(file, "[Site]\nRetries=0\n\n[Mixer 1]\nPort=3\n");

        const Run refused = runProgram(zcv, {"site", "backup", file, "--fast"});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(
            refused.err.startsWith("zcv: " + file +
                                   ":4: COM3 has no mapping; give a device path or an address\n"),
            qPrintable(refused.err));
        QVERIFY(!QFile::exists(dir.filePath("config.ini")));

        SimProcess sim({"--recipes", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        writeFile(dir.filePath("config.ini"), "[Ports]\nCOM3=" + sim.devicePath().toUtf8() + "\n");
        const Run mapped = runProgram(zcv, {"site", "backup", file, "--fast"});
        QCOMPARE(mapped.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("Mixer 1/Recipes.ZC5")));
    }

    void refusedSiteFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("site.ini");
        writeFile(file, "[Site]\nName=X\n\n[Mixer 1]\nPrt=/dev/ttyUSB0\n");
        const Run refused = runZcv({"site", "backup", file});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(file + ":5: "), qPrintable(refused.err));

        const Run missing = runZcv({"site", "compare", dir.filePath("none.ini")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.startsWith("zcv: cannot read "), qPrintable(missing.err));

        writeFile(file, "[Mixer 1]\nPort=/dev/ttyUSB0\n");
        const Run unknownUnit = runZcv({"site", "backup", file, "--unit", "Mixer 9"});
        QCOMPARE(unknownUnit.exitCode, 2);
        QVERIFY2(unknownUnit.err.contains("no unit \"Mixer 9\""), qPrintable(unknownUnit.err));
    }
};

QTEST_GUILESS_MAIN(TestSiteCommands)
#include "tst_sitecommands.moc"
