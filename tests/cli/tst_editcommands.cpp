// zcv recipe set|copy|delete and zcv system set on backup folders, in process: the lines they
// print, the files they write (every line after the header byte for byte) and the "edited"
// entry that keeps the replaced pair; every refusal with its exit status and the files
// untouched; and a round trip through the simulated unit: edit, restore, back up.

#include "BackupPairFiles.h"
#include "BufferConsole.h"
#include "PortOnLine.h"
#include "SimPeer.h"
#include "TestFiles.h"
#include "VirtualClock.h"
#include "Zcv.h"

#include "backup/BackupFolderLock.h"
#include "backup/BackupHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// The status starts at -1, which none of the tests expects, so a run that never set it cannot pass
// as a success.
struct ZcvRun
{
    int status = -1;
    QString output;
    QString errors;
};

// zcv with arguments; "DIR" at the start of one stands for dir.
ZcvRun runEdit(const QString& dir, QStringList arguments)
{
    // The pattern is anchored and case-sensitive: "DIR/Mixer 9" becomes a path below dir, while
    // the option "--dir" stays as it is.
    arguments.replaceInStrings(QRegularExpression("^DIR"), dir);
    BufferConsole io;
    // The settings file is named inside the temporary folder, so the user's own settings have no
    // part in the result.
    cli::CliEnvironment env{io.console, QDir(dir).filePath("config.ini")};
    ZcvRun run;
    run.status = cli::runZcv(arguments, env);
    run.output = io.output();
    run.errors = io.errors();
    return run;
}

QString shown(const ZcvRun& run)
{
    // Output and errors go in through one arg() call, which fills both places in a single pass.
    // With two calls, a "%" and digit in the output could be taken for a placeholder.
    return QStringLiteral("exit %1\nstdout:\n%2stderr:\n%3")
        .arg(run.status)
        .arg(run.output, run.errors);
}

// A file's lines after its first.
QByteArray afterFirstLine(const QByteArray& file)
{
    // Needs a CR LF in the file. edits() calls it after matching a header line that ends in one.
    return file.mid(file.indexOf("\r\n") + 2);
}

// The recipe number and 25 values. The moisture target is the fourth value, changed from 60 to 62;
// the rest is recipe 5 as the folder holds it before the edit.
const QByteArray Recipe5With62 = "5\t10\t20\t30\t62\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50\t0"
                                 "\t999\t0\t12\t3\t40\t1\t300\t20\t2\t1\r\n";

} // namespace

// QTest runs each test once for every row of its _data slot. The rows do not build on each other,
// since each run makes its own temporary folders.
class TestEditCommands : public QObject
{
    Q_OBJECT
private slots:
    void edits_data();
    void edits();
    void refusals_data();
    void refusals();
    void roundTripThroughTheUnit_data();
    void roundTripThroughTheUnit();
};

// The columns earlier and headers choose the files that edits() writes. The expected values cover
// all the value lines of both files, so a change to a recipe or file that the command did not name
// fails the row too.
void TestEditCommands::edits_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    // The files' value lines after the edit; the label and marker lines stand before them.
    QTest::addColumn<QByteArray>("recipeValues");
    QTest::addColumn<QByteArray>("systemValues");

    using namespace pair;
    const QByteArray r1 = CurrentRecipe1;
    const QByteArray r5 = CurrentRecipe5;
    const QByteArray r7 = CurrentRecipe7;
    const QByteArray system = CurrentSystemValues;
    QTest::newRow("set by name") << false << true
                                 << QStringList{"recipe", "set", "--dir",
                                                "DIR",    "5",   "Moisture target=62"}
                                 << "recipe 5 Moisture target: 60 -> 62\n"
                                 << r1 + Recipe5With62 + r7 << system;
    // Parameter numbers are not positions in the line: 14 is Plus tolerance, the seventh value,
    // which goes from 5 to 7. Names match without regard to case and outer blanks, and the two
    // changes are reported in the order given.
    QTest::newRow("set by number, by name in other case and blanks")
        << false << true
        << QStringList{"recipe", "set", "--dir", "DIR", "5", "14=7", " moisture TARGET =62"}
        << "recipe 5 Plus tolerance: 5 -> 7\nrecipe 5 Moisture target: 60 -> 62\n"
        << r1 +
               "5\t10\t20\t30\t62\t80\t90\t7\t6\t100\t-2000\t400\t1\t500\t50\t0\t999\t0\t12\t3\t40"
               "\t1\t300\t20\t2\t1\r\n" +
               r7
        << system;
    // The new line takes its place by recipe number, between 1 and 5, and not at the end of the
    // file. Its first field becomes 3 and the values stay those of recipe 5.
    QTest::newRow("copy") << false << true
                          << QStringList{"recipe", "copy", "--dir", "DIR", "5", "3"}
                          << "recipe 3: copied from recipe 5\n"
                          << r1 +
                                 "3\t10\t20\t30\t60\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50\t0"
                                 "\t999\t0\t12\t3\t40\t1\t300\t20\t2\t1\r\n" +
                                 r5 + r7
                          << system;
    // Recipe 7's line is shorter, with 20 values. Recipe 1 takes over exactly those: the line is
    // not filled up, and nothing of its own former values remains behind them.
    QTest::newRow("copy over, with --overwrite")
        << false << true << QStringList{"recipe", "copy", "--dir", "DIR", "7", "1", "--overwrite"}
        << "recipe 1: copied from recipe 7\n"
        << "1\t10\t20\t30\t60\t80\t90\t5\t6\t100\t-"
           "2000\t400\t1\t500\t50\t0\t999\t0\t12\t3\t40\r\n" +
               r5 + r7
        << system;
    // The line goes and the other recipes keep their numbers.
    QTest::newRow("delete") << false << true << QStringList{"recipe", "delete", "--dir", "DIR", "1"}
                            << "recipe 1: deleted\n"
                            << r5 + r7 << system;
    // Water mode is the first value and one character wide, so the expected line is "2" followed
    // by the rest from the first tab on.
    QTest::newRow("system value") << false << true
                                  << QStringList{"system", "set", "--dir", "DIR", "Water mode=2"}
                                  << "system Water mode: 1 -> 2\n"
                                  << r1 + r5 + r7 << "2" + system.mid(1);
    // The output neither shows the old password nor the new one. The tabs in the replacement make
    // it match the whole value 1234 and not the same digits within another one.
    QTest::newRow("password") << false << true
                              << QStringList{"system", "set", "--dir", "DIR", "104=4321"}
                              << "system Password: changed\n"
                              << r1 + r5 + r7 << QByteArray(system).replace("\t1234\t", "\t4321\t");
    // Meter flow is the second value: mid(3) skips "1", the tab and "2", and the new text goes in
    // their place. A decimal is accepted in an earlier file; refusals_data() has the same edit
    // refused for a current one.
    QTest::newRow("earlier meter flow")
        << true << true << QStringList{"system", "set", "--dir", "DIR", "Meter flow=1.5"}
        << "system Meter flow: 2 -> 1.5\n"
        << EarlierRecipeValues << "1\t1.5" + EarlierSystemValues.mid(3);
    // Files without a header line: the save adds none. The recipe keeps its 24 values, and 12.5 is
    // written as typed.
    QTest::newRow("earlier gain, no header lines")
        << true << false << QStringList{"recipe", "set", "--dir", "DIR", "4", "Moisture gain=12.5"}
        << "recipe 4 Moisture gain: 250 -> 12.5\n"
        << EarlierRecipe2 +
               "4\t11\t21\t31\t61\t81\t91\t6\t7\t101\t50\t12.5\t2\t510\t51\t1\t990\t1\t13\t4\t41"
               "\t0\t310\t21\t3\r\n"
        << EarlierSystemValues;
}

void TestEditCommands::edits()
{
    QFETCH(bool, earlier);
    QFETCH(bool, headers);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QByteArray, recipeValues);
    QFETCH(QByteArray, systemValues);
    using namespace pair;
    // A file is put together from an optional header line, the labels, the marker and the values.
    // The head is kept apart from the values because the saved file has to repeat it unchanged.
    const QByteArray header = headers ? (earlier ? EarlierHeader : CurrentHeader) : QByteArray();
    const QByteArray recipeHead = (earlier ? EarlierRecipeLabels : CurrentRecipeLabels) + Marker;
    const QByteArray systemHead = (earlier ? EarlierSystemLabels : CurrentSystemLabels) + Marker;
    const QByteArray recipes =
        header + recipeHead + (earlier ? EarlierRecipeValues : CurrentRecipeValues);
    const QByteArray system =
        header + systemHead + (earlier ? EarlierSystemValues : CurrentSystemValues);
    QTemporaryDir dir;
    writePair(dir.path(), recipes, system);

    const ZcvRun run = runEdit(dir.path(), arguments);
    QVERIFY2(run.status == 0 && run.output == output && run.errors.isEmpty(),
             qPrintable(shown(run)));

    // The header lines keep the identification and take the time of the save.
    const QByteArray savedRecipes = readFile(dir.filePath("Recipes.ZC5"));
    const QByteArray savedSystem = readFile(dir.filePath("System.ZC5"));
    // An edit touches the values of one file, yet both files are expected to get a new time, so
    // that the pair still belongs together.
    if (headers) {
        // Fixes the identification and the gap after it, and asks for a date and a time in any
        // form, since the time of the save is not known in advance.
        const QRegularExpression restamped(earlier ? "^ZC05 V4\\.21    \\S+ +\\S[^\\r\\n]*\\r\\n"
                                                   : "^Zelto-Control V 5\\.10        \\S+ "
                                                     "+\\S[^\\r\\n]*\\r\\n");
        QVERIFY2(restamped.match(QString::fromLatin1(savedRecipes)).hasMatch(), savedRecipes);
        QVERIFY2(restamped.match(QString::fromLatin1(savedSystem)).hasMatch(), savedSystem);
        // The pattern would also match the old header line, so this is what shows that the time
        // was really replaced.
        QVERIFY2(!savedRecipes.startsWith(header) && !savedSystem.startsWith(header), savedRecipes);
        QCOMPARE(afterFirstLine(savedRecipes), recipeHead + recipeValues);
        QCOMPARE(afterFirstLine(savedSystem), systemHead + systemValues);
    } else {
        QCOMPARE(savedRecipes, recipeHead + recipeValues);
        QCOMPARE(savedSystem, systemHead + systemValues);
    }
    // The replaced pair, byte for byte, as an entry that a restore can bring back.
    const QList<HistoryEntry> entries = readHistory(dir.path());
    // Checked before the entry is used, because entries[0] needs a list that is not empty.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, HistoryKind::Edited);
    QCOMPARE(entries[0].files, (QStringList{"System.ZC5", "Recipes.ZC5"}));
    // Compared with the texts written at the start, not with the saved files: the entry has to
    // hold the pair from before the edit, old header line included.
    QCOMPARE(readFile(QDir(entries[0].path).filePath("Recipes.ZC5")), recipes);
    QCOMPARE(readFile(QDir(entries[0].path).filePath("System.ZC5")), system);

    // Asks the history command as well, so the entry is shown to be visible to a user and not just
    // to readHistory().
    const ZcvRun history = runEdit(dir.path(), {"history", "--dir", "DIR"});
    QVERIFY2(history.output.contains(entries[0].name() + "  edited "), qPrintable(shown(history)));
}

// Status 2 goes with a request that cannot be met as typed: an unknown name, number or recipe, a
// bad value, a missing --overwrite. Status 1 goes with a folder or file that cannot be used:
// damaged, locked or not there.
void TestEditCommands::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // the first line on standard error

    const auto set = [](QStringList values) {
        return QStringList{"recipe", "set", "--dir", "DIR"} + values;
    };
    const QString notWhole = "is no whole number from -2147483648 to 2147483647";
    // "Moisture" is the beginning of names the file does hold, such as "Moisture target". A part
    // of a name is not enough.
    QTest::newRow("name not held")
        << set({"5", "Moisture=1"}) << 2 << "zcv: Recipes.ZC5 has no value named \"Moisture\"";
    QTest::newRow("number not held")
        << set({"5", "9=1"}) << 2 << "zcv: Recipes.ZC5 holds no parameter 9";
    QTest::newRow("system number not held") << QStringList{"system", "set", "--dir", "DIR", "147=1"}
                                            << 2 << "zcv: System.ZC5 holds no parameter 147";
    // The folder holds recipes 1, 5 and 7, so 3 is a valid recipe number that is not there.
    // Setting a value does not create the recipe.
    QTest::newRow("set, recipe not held")
        << set({"3", "7=1"}) << 2 << "zcv: Recipes.ZC5 holds no recipe 3";
    QTest::newRow("delete, recipe not held") << QStringList{"recipe", "delete", "--dir", "DIR", "3"}
                                             << 2 << "zcv: Recipes.ZC5 holds no recipe 3";
    QTest::newRow("copy from a recipe not held")
        << QStringList{"recipe", "copy", "--dir", "DIR", "3", "4"} << 2
        << "zcv: Recipes.ZC5 holds no recipe 3";
    // This row and the next take the numbers just outside the range at either end, 100 and 0.
    QTest::newRow("recipe 100") << set({"100", "7=1"}) << 2
                                << "zcv: recipe 100 is not from 1 to 99";
    QTest::newRow("copy to recipe 0") << QStringList{"recipe", "copy", "--dir", "DIR", "5", "0"}
                                      << 2 << "zcv: recipe 0 is not from 1 to 99";
    QTest::newRow("value") << set({"5", "Moisture target=6x"}) << 2
                           << "zcv: recipe 5 Moisture target: \"6x\" " + notWhole;
    QTest::newRow("decimal in a current file")
        << QStringList{"system", "set", "--dir", "DIR", "Meter flow=1.5"} << 2
        << "zcv: system Meter flow: \"1.5\" " + notWhole;
    // Other refusals quote the value, as in "6x". For the password the message says "the value
    // typed", so that a mistyped password does not appear on the screen.
    QTest::newRow("password, not printed")
        << QStringList{"system", "set", "--dir", "DIR", "Password=12.5"} << 2
        << "zcv: system Password: the value typed " + notWhole;
    // The file has a column of that name, but recipe 7's line ends after 20 values. The edit is
    // refused and the line is not extended to reach the column.
    QTest::newRow("cell past the end of its line")
        << set({"7", "Calibration Type=1"}) << 2
        << "zcv: recipe 7 Calibration Type: past the end of its line, which holds 20 values";
    QTest::newRow("copy onto a recipe held")
        << QStringList{"recipe", "copy", "--dir", "DIR", "5", "1"} << 2
        << "zcv: recipe 1 exists already; --overwrite replaces it";
    // The first assignment is valid. Since refusals() also compares the files, this row shows that
    // nothing is saved when a later assignment is refused.
    QTest::newRow("the last of several") << set({"5", "Moisture target=62", "Moisture=1"}) << 2
                                         << "zcv: Recipes.ZC5 has no value named \"Moisture\"";
    QTest::newRow("no NAME=VALUE")
        << set({"5", "Moisture target"}) << 2
        << "zcv: \"Moisture target\": give NAME=VALUE, such as \"Moisture target=62\"";
    QTest::newRow("RECIPE no number")
        << set({"five", "7=1"}) << 2 << "zcv: RECIPE \"five\": give a recipe number";
    QTest::newRow("damaged file") << QStringList{"recipe", "delete", "--dir",  "DIR",
                                                 "1",      "--",     "damaged"}
                                  << 1
                                  << "zcv: Recipes.ZC5, line 1: the line does not end in CR LF";
    // The lock is taken by this test itself, so the message has to name this program, this process
    // and this machine.
    QTest::newRow("folder in use")
        << QStringList{"recipe", "delete", "--dir", "DIR", "1", "--", "locked"} << 1
        << QStringLiteral("zcv: Error - folder in use by %1 (process %2 on %3) - Edit cancelled")
               .arg(QCoreApplication::applicationName())
               .arg(QCoreApplication::applicationPid())
               .arg(QSysInfo::machineHostName());
    QTest::newRow("no such folder")
        << QStringList{"recipe", "delete", "--dir", "DIR/Mixer 9", "1"} << 1
        << "zcv: Error - DIR/Mixer 9 is no folder - Edit cancelled";
    QTest::newRow("no System.ZC5")
        << QStringList{"system", "set", "--dir", "DIR", "Water mode=2", "--", "recipes only"} << 1
        << "zcv: the backup holds no System.ZC5";
}

void TestEditCommands::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);
    // What follows "--" sets the folder up, and is not given to zcv.
    const QString setUp = arguments.contains("--") ? arguments.last() : QString();
    if (!setUp.isEmpty()) {
        // Cuts the "--" and the word behind it, after setUp has been read from the end of the
        // list.
        arguments = arguments.mid(0, arguments.indexOf("--"));
    }
    QTemporaryDir dir;
    // The damage is in the line ends alone: each CR LF becomes a plain LF, and the text of the
    // lines stays as it was.
    const QByteArray recipes = setUp == "damaged"
                                   ? QByteArray(pair::currentRecipes()).replace("\r\n", "\n")
                                   : pair::currentRecipes();
    // An empty system text stands for a missing file, which the check after the run expects to
    // read back as "<missing>".
    const QByteArray system = setUp == "recipes only" ? QByteArray() : pair::currentSystem();
    pair::writePair(dir.path(), recipes, system);
    // Declared outside the condition so that a lock, once taken, lasts over the run and the checks
    // and is released when the function returns.
    QLockFile other(dir.filePath(FolderLockFileName));
    if (setUp == "locked") {
        QVERIFY(other.tryLock(0));
    }

    error.replace("DIR", dir.path());
    const ZcvRun run = runEdit(dir.path(), arguments);
    // Compares just the first line on standard error, so further lines may follow it. Standard
    // output has to stay empty: no change may be reported by a command that is refused.
    QVERIFY2(run.status == status && run.output.isEmpty() &&
                 run.errors.section('\n', 0, 0) == error,
             qPrintable(shown(run)));
    QCOMPARE(readFile(dir.filePath("Recipes.ZC5")), recipes);
    QCOMPARE(readFile(dir.filePath("System.ZC5")),
             system.isEmpty() ? QByteArray("<missing>") : system);
    // A refused edit leaves no entry either: the history folder must not have been created.
    QVERIFY(!QFileInfo::exists(dir.filePath(HistoryFolderName)));
}

void TestEditCommands::roundTripThroughTheUnit_data()
{
    QTest::addColumn<bool>("current");
    QTest::newRow("current unit") << true;
    QTest::newRow("earlier unit") << false;
}

// Takes the edits through the whole cycle: backup into one folder, edits there, restore to the
// unit, backup into a second folder, and a compare of the two folders.
void TestEditCommands::roundTripThroughTheUnit()
{
    QFETCH(bool, current);
    // The port and the command environment get the same clock, so both sides of the line go by one
    // time.
    VirtualClock clock;
    FakeSerialPort port(clock);
    SimPeer peer(zsim::UnitState::makeDefault(current, 3));
    port.setPeer(&peer);
    QTemporaryDir edited;
    QTemporaryDir again;
    // Each call has a console of its own, so its output holds the lines of one command. Port and
    // simulated unit are shared by the calls, which is how the second backup sees what the restore
    // wrote.
    const auto zcv = [&](QStringList arguments) {
        BufferConsole io;
        cli::CliEnvironment env{
            io.console, edited.filePath("config.ini"), {}, test::portOnLine(port), &clock};
        const int status = cli::runZcv(arguments, env);
        return ZcvRun{status, io.output(), io.errors()};
    };
    const auto succeeds = [](const ZcvRun& run) { return run.status == 0; };

    ZcvRun run = zcv({"backup", "--port", "/dev/ttyZCV", "--dir", edited.path()});
    QVERIFY2(succeeds(run), qPrintable(shown(run)));
    // The order matters: recipe 2 is changed before it is copied, so recipe 4 receives 62 and 45
    // as well.
    for (const QStringList& edit :
         QList<QStringList>{{"recipe", "set", "2", "Moisture target=62", "Calc. %=45"},
                            {"recipe", "copy", "2", "4"},
                            {"recipe", "delete", "3"},
                            {"system", "set", "Water mode=2", "Password=4321"}}) {
        // Puts --dir after the two command words: {"recipe", "copy", "2", "4"} becomes recipe copy
        // --dir FOLDER 2 4.
        run = zcv(edit.mid(0, 2) + QStringList{"--dir", edited.path()} + edit.mid(2));
        QVERIFY2(succeeds(run), qPrintable(shown(run)));
    }
    run = zcv({"restore", "--port", "/dev/ttyZCV", "--dir", edited.path()});
    QVERIFY2(succeeds(run) && run.output.endsWith("Finished\n"), qPrintable(shown(run)));
    run = zcv({"backup", "--port", "/dev/ttyZCV", "--dir", again.path()});
    QVERIFY2(succeeds(run), qPrintable(shown(run)));

    // The unit holds every value as edited; the deleted recipe it keeps, as a restore cannot
    // remove a recipe.
    run = zcv({"diff", edited.path(), again.path()});
    // Status 1 is the expected result, because the deleted recipe 3 is still in the unit and so in
    // the second backup, side B. Another lost or altered value would add a line and change the
    // count.
    QVERIFY2(run.status == 1 && run.output == "Recipe 3  only in B\n1 difference\n",
             qPrintable(shown(run)));
    const QByteArray system = readFile(again.filePath("System.ZC5"));
    // The compare shows that the two folders agree, not which values they hold. Here the edited
    // values are looked for themselves: 2 as the first value after the marker, and 4321 between
    // two tabs.
    QVERIFY2(system.contains("\r\n@\r\n2\t") && system.contains("\t4321\t"), system);
    // Looks into the simulated unit's own state, so the edited value is seen in the unit and not
    // just in files that zcv wrote.
    QCOMPARE(peer.unit().state().recipes[3].value(7), QByteArray("62"));
}

QTEST_GUILESS_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
