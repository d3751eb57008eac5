// zcv mixlog-export and mixlog-stats as a program: what they print, write and exit with. They
// read a file and need no port, so no simulator runs here.

#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// Recipe 3 three times (one Calc Target % empty), recipe 5 without values, recipe 12 once with
// a decimal comma, a batch cell that names no recipe, a repeat and a line that is no record.
const QByteArray Log = "#==========================================================#\r\n"
                       "   Zelto-Control V Utilities: KQ0917 V7.6\r\n"
                       "#==========================================================#\r\n"
                       "Mix Log Created: 12/15/26  2:03:53 PM\r\n"
                       "\r\n"
                       "Batch No./Recipe No. Control Method\tCalc Target %\tFinal %\tTotal Water\r"
                       "0001/03 Auto\t6.10\t6.00\t100.0\r\n"
                       "0002/03 Auto\t6.20\t6.40\t110.0\r\n"
                       "0003/03 Auto\t\t6.20\t\r\n"
                       "0004/12 Calc\t6.4\t6,5\t96.0\r\n"
                       "0005/05 Auto\t6.0\t\t\r\n"
                       "Test batch\t6.30\t6.30\t90.0\r\n"
                       "0002/03 Auto\t6.20\t6.40\t110.0\r\n"
                       "?10\r\n";

// Worked out by hand (tst_mixlogexport shows the sums); numbers right-aligned under their
// titles, two blanks between columns.
const QString Table =
    "RECIPE  COUNT  FINAL_MEAN  FINAL_SD  FINAL_MIN  FINAL_MAX  DEV_MEAN  DEV_SD  WATER_MEAN  "
    "WATER_SD\n"
    "3           3        6.20      0.20       6.00       6.40      0.05    0.21      105.00      "
    "7.07\n"
    "5           1           -         -          -          -         -       -           -      "
    "   -\n"
    "12          1        6.50         -       6.50       6.50      0.10       -       96.00      "
    "   -\n"
    "All         6        6.28      0.19       6.00       6.50      0.05    0.13       99.00      "
    "8.41\n";

// Seven lines of the log are records, counting the second 0002/03, which is the repeat; "?10" is
// the line not read. Six batches remain, the COUNT of the All row: five under their recipes, plus
// "Test batch", which names none.
const QString Counts = "7 records read, 1 repeat skipped, 1 line not read\n";

// zcv in the locale.
Run runZcvIn(const QString& locale, const QStringList& arguments)
{
    // Starts from the caller's environment so that the program still finds what it needs. LC_ALL
    // overrides LANG and the other LC_ variables, so the locale holds whatever the machine has
    // set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return runZcv(arguments, {.environment = env});
}

} // namespace

// The tests share one folder and one log, written before the first of them runs. They must leave
// the log as it is, since later tests read it again; the export and failure tests check this
// themselves.
class TestMixLogCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statsPerRecipe_data();
    void statsPerRecipe();
    void exportStyles_data();
    void exportStyles();
    void failures_data();
    void failures();
    void helpNamesBothCommands();

private:
    // Lives as long as the test object and is removed with it. Other files from one test, such as
    // Mix.csv, stay for the next.
    QTemporaryDir dir_;
    QString log_;
};

// Qt Test calls this slot once, before the other tests; log_ is empty until then.
void TestMixLogCommands::initTestCase()
{
    log_ = dir_.filePath("Mix.txt");
    writeFile(log_, Log);
}

void TestMixLogCommands::statsPerRecipe_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    // German writes 6,20, but the same table is expected as in C: the output must not follow the
    // user's locale.
    QTest::newRow("German: still a point") << "de_DE.UTF-8";
}

void TestMixLogCommands::statsPerRecipe()
{
    QFETCH(QString, locale);
    const Run r = runZcvIn(locale, {"mixlog-stats", log_});
    QCOMPARE(r.exitCode, 0);
    // The table goes to standard output and the counts to standard error, so the table can be
    // piped on without them.
    QCOMPARE(r.out, Table);
    QCOMPARE(r.err, Counts);
}

void TestMixLogCommands::exportStyles_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("rows"); // the header and the first two records

    // The file starts with the UTF-8 byte order mark. Its literal is closed before "Batch" because
    // B and a are hex digits and would be taken into the last escape. The first cell is split and
    // also kept whole: 0001/03 Auto gives 0001, 03 and Auto.
    QTest::newRow("default: comma and point")
        << QStringList{}
        << QByteArray("\xEF\xBB\xBF"
                      "Batch,Recipe,Method,Batch No./Recipe No. Control Method,Calc Target %,"
                      "Final %,Total Water\r\n"
                      "0001,03,Auto,0001/03 Auto,6.10,6.00,100.0\r\n"
                      "0002,03,Auto,0002/03 Auto,6.20,6.40,110.0\r\n");
    // The option changes the decimal mark along with the separator: 6.10 becomes 6,10.
    QTest::newRow("--semicolon")
        << QStringList{"--semicolon"}
        << QByteArray("\xEF\xBB\xBF"
                      "Batch;Recipe;Method;Batch No./Recipe No. Control Method;Calc Target %;"
                      "Final %;Total Water\r\n"
                      "0001;03;Auto;0001/03 Auto;6,10;6,00;100,0\r\n"
                      "0002;03;Auto;0002/03 Auto;6,20;6,40;110,0\r\n");
}

void TestMixLogCommands::exportStyles()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, rows);

    const QString out = dir_.filePath("Mix.csv");
    // An export replaces an existing file without asking, and none of the old text may remain at
    // its start.
    writeFile(out, "an earlier export");
    const Run r = runZcvIn("C", QStringList{"mixlog-export", log_, "--csv", out} + options);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, Counts);
    const QByteArray csv = readFile(out);
    // The rows hold just the header and two records, so the start of the file is compared here and
    // the number of lines next.
    QCOMPARE(csv.left(rows.size()), rows);
    QCOMPARE(csv.count("\r\n"), 7); // the header and six batches, the repeat left out
    QCOMPARE(readFile(log_), Log);
}

// Exit status 2 is wrong usage, with a pointer to the command's help; 1 is a file that cannot be
// read, understood or written.
void TestMixLogCommands::failures_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1: the test's folder, with Mix.txt in it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errors");

    QTest::newRow("stats without FILE")
        << QStringList{"mixlog-stats"} << 2
        << "zcv: mixlog-stats needs the mix log FILE\nTry \"zcv mixlog-stats --help\".\n";
    // Two files get the same message as none: the command takes exactly one.
    QTest::newRow("stats of two files")
        << QStringList{"mixlog-stats", "%1/Mix.txt", "%1/Mix.txt"} << 2
        << "zcv: mixlog-stats needs the mix log FILE\nTry \"zcv mixlog-stats --help\".\n";
    QTest::newRow("export without --csv")
        << QStringList{"mixlog-export", "%1/Mix.txt"} << 2
        << "zcv: mixlog-export needs --csv\nTry \"zcv mixlog-export --help\".\n";
    QTest::newRow("export with an unknown option")
        << QStringList{"mixlog-export", "%1/Mix.txt", "--csv", "%1/out.csv", "--tabs"} << 2
        << "zcv: mixlog-export: Unknown option 'tabs'.\nTry \"zcv mixlog-export --help\".\n";
    // The same file spelled another way, so comparing the two paths as plain text would not notice
    // it. The log must survive, as the test checks at its end.
    QTest::newRow("export onto the log itself")
        << QStringList{"mixlog-export", "%1/Mix.txt", "--csv", "%1/./Mix.txt"} << 2
        << "zcv: mixlog-export: --csv must name another file than the log FILE\n"
           "Try \"zcv mixlog-export --help\".\n";
    QTest::newRow("stats of a missing file")
        << QStringList{"mixlog-stats", "%1/none.txt"} << 1
        << "zcv: cannot read %1/none.txt: No such file or directory\n";
    // The file exists and can be read but has no line of column titles; failures() writes it
    // before the run.
    QTest::newRow("export of a file that is no log")
        << QStringList{"mixlog-export", "%1/Recipes.ZC5", "--csv", "%1/out.csv"} << 1
        << "zcv: %1/Recipes.ZC5 is no mix log: it holds no line of mix log column titles\n";
    // The log is read before the output is opened, so the counts come first and the error follows.
    // The text ends in ": " because the system's reason comes after it.
    QTest::newRow("export into a missing folder")
        << QStringList{"mixlog-export", "%1/Mix.txt", "--csv", "%1/none/out.csv"} << 1
        << Counts + "zcv: cannot write %1/none/out.csv: ";
}

void TestMixLogCommands::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, errors);

    writeFile(dir_.filePath("Recipes.ZC5"), "@\r\n1,2,3\r\n");
    // Takes the text by value because replace() changes it in place; texts without %1 come back
    // unchanged.
    const auto inFolder = [&](QString text) {
        return text.replace(QStringLiteral("%1"), dir_.path());
    };
    for (QString& a : arguments) {
        a = inFolder(a);
    }
    errors = inFolder(errors);
    // The C locale keeps the system's reasons in English, which the row for a missing file
    // compares in full.
    const Run r = runZcvIn("C", arguments);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    // A reason from the system ends the text; the rest is compared in full.
    QVERIFY2(errors.endsWith(": ") ? r.err.startsWith(errors) : r.err == errors, qPrintable(r.err));
    // No failed run may leave an output file, not even an empty one, including the rows that name
    // out.csv.
    QVERIFY(!QFile::exists(dir_.filePath("out.csv")));
    QCOMPARE(readFile(log_), Log);
}

void TestMixLogCommands::helpNamesBothCommands()
{
    const Run usage = runZcvIn("C", {"--help"});
    QCOMPARE(usage.exitCode, 0);
    // The general help lists each command with its full usage line, indented by two blanks; the
    // command's own help below opens with the same line after "Usage: ".
    QVERIFY(usage.out.contains("  zcv mixlog-export FILE --csv OUT [--semicolon]\n"));
    QVERIFY(usage.out.contains("  zcv mixlog-stats FILE\n"));

    const Run help = runZcvIn("C", {"mixlog-export", "--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: zcv mixlog-export FILE --csv OUT [--semicolon]\n"));
    QVERIFY(help.out.contains("--semicolon"));
}

QTEST_GUILESS_MAIN(TestMixLogCommands)
#include "tst_mixlogcommands.moc"
