// zcv diff on backup folders written out here: each side as a restore of it would write it, the
// compare's lines with A and B for the two sides, and its exit status.

#include "BufferConsole.h"
#include "TestFiles.h"
#include "Zcv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// The first line identifies the unit and carries the date; the "@" line ends the head, and the
// values follow it. EarlierHead has no identification line.
const QByteArray CurrentHead = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n"
                               "labels are not read\t\r\n@\r\n";
const QByteArray EarlierHead = "labels are not read\t\r\n@\r\n";

// count recipe values v1..vcount, recipe * 100 + k, with the given fields replaced.
QByteArray recipeLine(int recipe, const QMap<int, QByteArray>& replaced = {}, int count = 25)
{
    // A tab goes before each value, so the line has none at its end. recipeLine(2, {{10, "-1"}})
    // gives 2, 201 to 209, -1, 211 to 225. The defaults tell recipe and position apart, which
    // makes the expected "A: 210" readable. A key above count has no effect.
    QByteArray line = QByteArray::number(recipe);
    for (int k = 1; k <= count; ++k) {
        line += '\t' + replaced.value(k, QByteArray::number(recipe * 100 + k));
    }
    return line + "\r\n";
}

// Parameters 101 to 146, each with its number plus 1000 as value: 125 holds 1125. Unlike
// recipeLine(), this returns a whole file with its head, and a tab follows each value, the last
// one too.
QByteArray systemLine(const QMap<int, QByteArray>& replaced = {})
{
    QByteArray line;
    for (int p = 101; p <= 146; ++p) {
        line += replaced.value(p, QByteArray::number(p + 1000)) + '\t';
    }
    return CurrentHead + line + "\r\n";
}

// One backup folder: its files, a null one absent.
struct Folder
{
    QByteArray system;
    QByteArray recipes;
};

} // namespace

// Lets QTest carry a Folder in a data column. It has to stand at global scope, outside the unnamed
// namespace, and before the first addColumn<Folder>().
Q_DECLARE_METATYPE(Folder)

class TestDiffCommand : public QObject
{
    Q_OBJECT
private slots:
    void diff_data();
    void diff();
};

// In the errors column <A> and <B> stand for the two folders, whose paths differ from run to run;
// diff() fills them in. Exit status 1 covers both differences and unreadable input, so the output
// and errors columns are what tell these apart.
void TestDiffCommand::diff_data()
{
    QTest::addColumn<Folder>("a");
    QTest::addColumn<Folder>("b");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    const QByteArray recipes = CurrentHead + recipeLine(1) + recipeLine(2);
    const Folder same{systemLine(), recipes};
    const QStringList none;
    const QStringList recipesOnly{"--recipes-only"};

    // 1101 and 1101.0 differ as text and are equal as numbers, so no difference is reported.
    QTest::newRow("equal, numbers by value")
        << same << Folder{systemLine({{101, "1101.0"}}), recipes} << none << 0 << "No differences\n"
        << "";
    QTest::newRow("a value") << same
                             << Folder{systemLine({{125, "7"}}),
                                       CurrentHead + recipeLine(1) + recipeLine(2, {{10, "-1"}})}
                             << none << 1
                             << "System  Gain  A: 1125  B: 7\n"
                                "Recipe 2  Moisture offset  A: 210  B: -1\n"
                                "2 differences\n"
                             << "";
    // Parameter 104 is 1104 on one side and 9999 on the other; the expected line gives neither,
    // yet the difference is counted.
    QTest::newRow("the password, its values unshown")
        << same << Folder{systemLine({{104, "9999"}}), recipes} << none << 1
        << "System  Password  differs\n1 difference\n"
        << "";
    // A holds recipes 1 and 3, B holds 1 and 2. The lines come in order of recipe number and not
    // side by side, first A and then B.
    QTest::newRow("a recipe on one side")
        << Folder{{}, CurrentHead + recipeLine(1) + recipeLine(3)} << Folder{{}, recipes}
        << recipesOnly << 1 << "Recipe 2  only in B\nRecipe 3  only in A\n2 differences\n"
        << "";
    // Earlier recipe lines hold 24 values; gain 250 and offset 50 become 400 and -2000, and a
    // current unit is given calibration type 1.
    const QByteArray earlier = EarlierHead + recipeLine(7, {{10, "50"}, {11, "250"}}, 24);
    QTest::newRow("an earlier side against a current one, converted")
        << Folder{{}, earlier}
        << Folder{{}, CurrentHead + recipeLine(7, {{10, "-2000"}, {11, "400"}, {25, "1"}})}
        << recipesOnly << 0 << "No differences\n"
        << "";
    // The same numbers that were equal after conversion in the row above count as differences
    // here: with two earlier sides nothing is converted.
    QTest::newRow("two earlier sides, as they stand")
        << Folder{{}, earlier}
        << Folder{{}, EarlierHead + recipeLine(7, {{10, "-2000"}, {11, "400"}}, 24)} << recipesOnly
        << 1
        << "Recipe 7  Moisture offset  A: 50  B: -2000\n"
           "Recipe 7  Moisture gain  A: 250  B: 400\n"
           "2 differences\n"
        << "";
    QTest::newRow("a missing system file") << same << Folder{{}, recipes} << none << 1 << ""
                                           << "zcv: Cannot read <B>/System.ZC5\n";
    QTest::newRow("recipes only need no system file")
        << same << Folder{{}, recipes} << recipesOnly << 0 << "No differences\n"
        << "";
    QTest::newRow("a damaged file")
        << Folder{systemLine(), "no marker\r\n"} << same << none << 1 << ""
        << "zcv: Cannot read <A>/Recipes.ZC5: Recipes.ZC5 has no @ marker\n";
    QTest::newRow("a folder that is not there") << Folder{} << same << none << 1 << ""
                                                << "zcv: Cannot read folder <A>\n";
    // --only-a is a signal to diff(), which removes it and leaves out folder B. The errors column
    // stays empty because diff() checks a usage error in another way.
    QTest::newRow("one folder only") << same << same << QStringList{"--only-a"} << 2 << ""
                                     << "";
}

void TestDiffCommand::diff()
{
    QFETCH(Folder, a);
    QFETCH(Folder, b);
    QFETCH(QStringList, options);
    QFETCH(int, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QTemporaryDir root;
    const auto make = [&](const QString& name, const Folder& folder) {
        if (folder.system.isNull() && folder.recipes.isNull()) {
            return; // no folder at all
        }
        // Reached when at least one file is to be written, so a folder with one file missing still
        // exists and the error names the file, not the folder.
        QDir(root.path()).mkdir(name);
        if (!folder.system.isNull()) {
            writeFile(root.filePath(name + "/System.ZC5"), folder.system);
        }
        if (!folder.recipes.isNull()) {
            writeFile(root.filePath(name + "/Recipes.ZC5"), folder.recipes);
        }
    };
    make("A", a);
    make("B", b);
    QStringList arguments{"diff", root.filePath("A")};
    if (options == QStringList{"--only-a"}) {
        options.clear();
    } else {
        arguments.append(root.filePath("B"));
    }

    BufferConsole io;
    cli::CliEnvironment env{io.console, root.filePath("config.ini")};
    QCOMPARE(cli::runZcv(arguments + options, env), exitStatus);
    QCOMPARE(io.output(), output);
    // For a usage error it is enough that the message names both arguments; its full wording is
    // not fixed here.
    if (exitStatus == 2) {
        QVERIFY(io.errors().contains("DIR_A and DIR_B"));
    } else {
        QCOMPARE(
            io.errors(),
            QString(errors).replace("<A>", root.filePath("A")).replace("<B>", root.filePath("B")));
    }
}

QTEST_GUILESS_MAIN(TestDiffCommand)
#include "tst_diffcommand.moc"
