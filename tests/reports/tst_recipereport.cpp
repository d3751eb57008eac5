// The recipe report: whole backup files of both layouts and the odd ones, byte for byte.

#include "reports/RecipeReport.h"

#include "backup/BackupFiles.h"

#include <QTest>

using namespace zcv;

namespace {

// One recipe parameter in file order, with its values in recipes 1, 3 and 4.
struct Param
{
    const char* name;
    std::array<qint32, 3> values;
};

const Param Params[] = {
    {"First Mix Time", {30, 45, 0}},      {"Cement timeout", {120, 90, 60}},
    {"Pre-wet water", {255, 250, 5}},     {"Moisture target", {62, 70, -3}},
    {"Preset final", {1000, 1234, 9}},    {"Final mix time", {60, 75, 80}},
    {"Plus tolerance", {5, 10, 15}},      {"Minus tolerance", {7, 20, 1}},
    {"Recipe gain", {11, 100, 101}},      {"Moisture offset", {25, -12345, 10000}},
    {"Moisture gain", {12345, 5000, 1}},  {"Control method", {0, 1, 2}},
    {"Dry weight", {2000, -1, 1500}},     {"Calc. %", {35, 40, 45}},
    {"Calibration water", {120, 121, 0}}, {"Water limit", {800, 805, 999}},
    {"Water trim", {-5, 0, 12}},          {"Batch counter", {1234, 0, 99999}},
    {"Pre-wet delay", {10, 20, 30}},      {"Pre-wet target", {40, 45, 41}},
    {"Pre-wet mode", {0, 1, 5}},          {"Cement weight", {300, 350, 400}},
    {"Temperature", {215, -50, 0}},       {"Temperature coeff.", {1234, 125, 1000}},
    {"Calibration Type", {1, 0, 2}},
};
const int RecipeNumbers[] = {1, 3, 4};

const QByteArray CurrentHeader = "Zelto-Control V 5.03         01/02/2024    10:11:12";

// The lines up to the marker line as the backup writes them: the header line unless empty,
// then "Recipe No." and the first count names.
QByteArray labelPart(const QByteArray& header, int count)
{
    QByteArray file = header.isEmpty() ? QByteArray() : header + "\r\n";
    file += "Recipe No.\t";
    for (int i = 0; i < count; ++i) {
        file += QByteArray(Params[i].name) + '\t';
    }
    return file + "\r\n@\r\n";
}

// A whole recipe file with the value lines of recipes 1, 3 and 4.
QByteArray recipeFile(const QByteArray& header, int count)
{
    QByteArray file = labelPart(header, count);
    for (int r = 0; r < 3; ++r) {
        file += QByteArray::number(RecipeNumbers[r]);
        for (int i = 0; i < count; ++i) {
            file += '\t' + QByteArray::number(Params[i].values[r]);
        }
        file += "\r\n";
    }
    return file;
}

QByteArray lines(const QByteArrayList& list)
{
    return list.join("\r\n") + "\r\n";
}

const QByteArrayList CurrentRows = {
    "Recipe No.\t1\t3\t4",
    "Pre-wet water\t25.5\t25\t0.5",
    "Pre-wet target\t4\t4.5\t4.1",
    "Pre-wet mode\tAuto\tPreset\tPreset",
    "Pre-wet delay\t10\t20\t30",
    "First Mix Time\t30\t45\t0",
    "Cement timeout\t120\t90\t60",
    "Moisture target\t6.2\t7\t-0.3",
    "Preset final\t100\t123.4\t0.9",
    "Final mix time\t60\t75\t80",
    "Control method\tPreset\tAuto\tCalculation",
    "Plus tolerance\t0.5\t1\t1.5",
    "Recipe gain\t1.1\t10\t10.1",
    "Minus tolerance\t0.7\t2\t0.1",
    "Dry weight\t2000\t-1\t1500",
    "Calibration water\t12\t12.1\t0",
    "Water limit\t80\t80.5\t99.9",
    "Batch counter\t1234\t0\t99999",
    "Moisture offset\t0.0025\t-1.2345\t1",
    "Moisture gain\t1.2345\t0.5\t0.0001",
    "Calc. %\t3.5\t4\t4.5",
    "Water trim\t-0.5\t0\t1.2",
    "Cement weight\t300\t350\t400",
    "Temperature\t21.5\t-5\t0",
    "Temperature coeff.\t1.234\t0.125\t1",
    "Calibration Type\t1\t0\t2",
};

const QByteArrayList EarlierRows = {
    "Recipe No.\t1\t3\t4",
    "Pre-wet water\t25.5\t25\t0.5",
    "Pre-wet target\t4\t4.5\t4.1",
    "Pre-wet mode\tAuto\tPreset\tPreset",
    "Pre-wet delay\t10\t20\t30",
    "First Mix Time\t30\t45\t0",
    "Cement timeout\t120\t90\t60",
    "Moisture target\t6.2\t7\t-0.3",
    "Preset final\t100\t123.4\t0.9",
    "Final mix time\t60\t75\t80",
    "Control method\tPreset\tAuto\tCalculation",
    "Plus tolerance\t0.5\t1\t1.5",
    "Recipe gain\t1.1\t10\t10.1",
    "Minus tolerance\t0.7\t2\t0.1",
    "Dry weight\t2000\t-1\t1500",
    "Calibration water\t12\t12.1\t0",
    "Water limit\t80\t80.5\t99.9",
    "Batch counter\t1234\t0\t99999",
    "Moisture offset\t2.5\t-1234.5\t1000",
    "Moisture gain\t1234.5\t500\t0.1",
    "Calc. %\t3.5\t4\t4.5",
    "Water trim\t-0.5\t0\t1.2",
    "Cement weight\t300\t350\t400",
    "Temperature\t21.5\t-5\t0",
    "Temperature Coeff.\t1.234\t0.125\t1",
};

// The report with the values of all recipes replaced by none: labels alone.
QByteArrayList labelsOnly(const QByteArrayList& rows)
{
    QByteArrayList labels;
    for (const QByteArray& row : rows) {
        labels.append(row.left(row.indexOf('\t')));
    }
    return labels;
}

QByteArray reportOf(const QByteArray& file, bool decimalComma = false)
{
    const auto report = recipeReport(file, decimalComma);
    return report ? *report : QByteArray("<no report>");
}

// Row of the report that begins with label, without the label.
QByteArray cellsOf(const QByteArray& report, const QByteArray& label)
{
    for (const QByteArray& line : report.split('\n')) {
        if (line.startsWith(label + '\t')) {
            return line.mid(label.size() + 1).chopped(1);
        }
    }
    return "<no row>";
}

} // namespace

class TestRecipeReport : public QObject
{
    Q_OBJECT

private slots:
    void currentFormatFile();
    void earlierFormatFile();
    void fileFromTheBackupWriter();
    void decimalCommaOnlyInScaledCells();
    void headerLines_data();
    void headerLines();
    void noValueLines();
    void fileEndingInsideAGroup();
    void shortValueLineShiftsLaterRecipes();
    void currentHeaderWithEarlierValueLines();
    void modeWords();
    void labelsAfterThe26thAreDropped();
    void moreThan99Recipes();
    void oddFields();
    void noMarkerIsNoBackupFile_data();
    void noMarkerIsNoBackupFile();
};

void TestRecipeReport::currentFormatFile()
{
    const auto backup = readRecipeBackup(recipeFile(CurrentHeader, 25));
    QVERIFY(backup);
    QVERIFY(backup->NewFormat);
    QCOMPARE(backup->recipes.size(), 3);
    QCOMPARE(writeRecipeReport(*backup, false), lines(QByteArrayList{CurrentHeader} + CurrentRows));
}

void TestRecipeReport::earlierFormatFile()
{
    const auto backup = readRecipeBackup(recipeFile({}, 24));
    QVERIFY(backup);
    QVERIFY(!backup->NewFormat);
    QCOMPARE(backup->recipes.size(), 3);
    // Line 1 is empty, 25 rows, the last with its fixed label.
    QCOMPARE(writeRecipeReport(*backup, false), lines(QByteArrayList{""} + EarlierRows));
}

// The files of the backup runs become these same reports.
void TestRecipeReport::fileFromTheBackupWriter()
{
    const QDateTime when(QDate(2024, 2, 1), QTime(10, 11, 12));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (const bool current : {true, false}) {
        const int count = current ? 25 : 24;
        const QByteArray header = backupfile::headerLine(
            current ? "Zelto-Control V 5.03" : "Zelto-Control V 4.21", when, locale);
        QByteArray file = header + backupfile::recipeLabelLine(count) + backupfile::MarkerLine;
        for (int r = 0; r < 3; ++r) {
            QList<QByteArray> values;
            for (int i = 0; i < count; ++i) {
                values.append(QByteArray::number(Params[i].values[r]));
            }
            file += backupfile::recipeValueLine(RecipeNumbers[r], values);
        }
        // The earlier unit's header begins with "Zelto-" too, so its file is read as the current
        // layout; only a file without header line is read as the earlier one.
        if (current) {
            QCOMPARE(reportOf(file), lines(QByteArrayList{header.chopped(2)} + CurrentRows));
        } else {
            QCOMPARE(cellsOf(reportOf(file), "Recipe No."), QByteArray("1\t45\t60"));
        }
    }
}

void TestRecipeReport::decimalCommaOnlyInScaledCells()
{
    const QByteArray report = reportOf(recipeFile(CurrentHeader, 25), true);
    QCOMPARE(report.count('\t'), 26 * 3);
    QCOMPARE(cellsOf(report, "Recipe No."), QByteArray("1\t3\t4"));
    QCOMPARE(cellsOf(report, "Pre-wet water"), QByteArray("25,5\t25\t0,5"));
    QCOMPARE(cellsOf(report, "Moisture offset"), QByteArray("0,0025\t-1,2345\t1"));
    QCOMPARE(cellsOf(report, "Dry weight"), QByteArray("2000\t-1\t1500"));
    QCOMPARE(cellsOf(report, "Temperature coeff."), QByteArray("1,234\t0,125\t1"));
}

void TestRecipeReport::headerLines_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("newFormat");
    QTest::addColumn<QByteArray>("firstLines");
    QTest::addColumn<int>("lineEnds"); // in the whole report

    QTest::newRow("Zelto- itself")
        << QByteArray("Zelto-") << true << QByteArray("Zelto-\r\nRecipe No.\t") << 1 + 26;
    // Begins with the letter but not with the prefix: copied, earlier layout.
    QTest::newRow("Z only") << QByteArray("Zelt0-Control V 5.03  01/02/2024") << false
                            << QByteArray("Zelt0-Control V 5.03  01/02/2024\r\nRecipe No.\t")
                            << 1 + 25;
    QTest::newRow("lower-case z") << QByteArray("zelto-Control V") << false
                                  << QByteArray("\r\nzelto-Control V\r\nRecipe No.\t")
                                  << 1 + 25 + 1;
    // Any other first letter: the file has no header line as far as the report goes, so the
    // line lands in the first label.
    QTest::newRow("other unit") << QByteArray("KQ0815 V4.21") << false
                                << QByteArray("\r\nKQ0815 V4.21\r\nRecipe No.\t") << 1 + 25 + 1;
}

void TestRecipeReport::headerLines()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, newFormat);
    QFETCH(QByteArray, firstLines);
    QFETCH(int, lineEnds);
    const QByteArray file = recipeFile(header, 25);
    const auto backup = readRecipeBackup(file);
    QVERIFY(backup);
    QCOMPARE(backup->NewFormat, newFormat);
    const QByteArray report = writeRecipeReport(*backup, false);
    QVERIFY2(report.startsWith(firstLines), report.left(80).constData());
    QCOMPARE(report.count("\r\n"), lineEnds);
}

void TestRecipeReport::noValueLines()
{
    QCOMPARE(reportOf(labelPart(CurrentHeader, 25)),
             lines(QByteArrayList{CurrentHeader} + labelsOnly(CurrentRows)));
    QCOMPARE(reportOf(labelPart({}, 24) + "\r\n\r\n"),
             lines(QByteArrayList{""} + labelsOnly(EarlierRows)));
    // A short label line: the line end before the "@" is the label after the last name.
    QByteArrayList shortLabels(24, "");
    shortLabels[5] = "First Mix Time";
    shortLabels[6] = "\r\n";
    shortLabels[0] = "Recipe No.";
    QCOMPARE(reportOf("Recipe No.\tFirst Mix Time\t\r\n@\r\n"),
             lines(QByteArrayList{""} + shortLabels + QByteArrayList{"Temperature Coeff."}));
    // The marker line as the file's last line, without its line end.
    QCOMPARE(reportOf(labelPart({}, 24).chopped(2)),
             lines(QByteArrayList{""} + labelsOnly(EarlierRows)));
}

void TestRecipeReport::fileEndingInsideAGroup()
{
    QByteArray file = recipeFile(CurrentHeader, 25);
    file += "7\t11\t22\r\n";
    const QByteArray report = reportOf(file);
    QCOMPARE(cellsOf(report, "Recipe No."), QByteArray("1\t3\t4\t7"));
    QCOMPARE(cellsOf(report, "First Mix Time"), QByteArray("30\t45\t0\t11"));
    QCOMPARE(cellsOf(report, "Cement timeout"), QByteArray("120\t90\t60\t22"));
    QCOMPARE(cellsOf(report, "Pre-wet water"), QByteArray("25.5\t25\t0.5\t0"));
    QCOMPARE(cellsOf(report, "Pre-wet mode"), QByteArray("Auto\tPreset\tPreset\tAuto"));
    QCOMPARE(cellsOf(report, "Control method"), QByteArray("Preset\tAuto\tCalculation\tPreset"));
    QCOMPARE(cellsOf(report, "Calibration Type"), QByteArray("1\t0\t2\t0"));
}

// Values are taken in groups regardless of line ends: a short line borrows from the next.
void TestRecipeReport::shortValueLineShiftsLaterRecipes()
{
    QByteArray file = labelPart({}, 24);
    file += "1\t10\r\n"; // 23 values short
    for (int r = 2; r <= 3; ++r) {
        file += QByteArray::number(r);
        for (int f = 2; f <= 25; ++f) {
            file += '\t' + QByteArray::number(r * 100 + f);
        }
        file += "\r\n";
    }
    const auto backup = readRecipeBackup(file);
    QVERIFY(backup);
    QCOMPARE(backup->recipes.size(), 3);
    const QByteArray report = writeRecipeReport(*backup, false);
    // Recipe 1 takes "2" and the next 22 values of line 2; recipe 2 begins with the value 224.
    QCOMPARE(cellsOf(report, "Recipe No."), QByteArray("1\t224\t324"));
    QCOMPARE(cellsOf(report, "First Mix Time"), QByteArray("10\t225\t325"));
    QCOMPARE(cellsOf(report, "Cement timeout"), QByteArray("2\t3\t0"));
    QCOMPARE(cellsOf(report, "Pre-wet water"), QByteArray("20.2\t30.2\t0"));
}

void TestRecipeReport::currentHeaderWithEarlierValueLines()
{
    // 24 values per line, read in groups of 26 all the same: 3 lines of 25 fields give 3 groups,
    // the last one 3 fields short.
    QByteArray file = recipeFile(CurrentHeader, 24);
    const auto backup = readRecipeBackup(file);
    QVERIFY(backup);
    QVERIFY(backup->NewFormat);
    QCOMPARE(backup->recipes.size(), 3);
    const QByteArray report = writeRecipeReport(*backup, false);
    QCOMPARE(cellsOf(report, "Recipe No."), QByteArray("1\t45\t60"));
    // Field 26 of the first group is the second line's recipe number.
    QCOMPARE(cellsOf(report, "Calibration Type"), QByteArray("3\t0\t0"));
    QCOMPARE(report.count("\r\n"), 27);
}

void TestRecipeReport::modeWords()
{
    QByteArray file = labelPart({}, 24);
    const int controlMethod[] = {0, 1, 2, 7, -1};
    const int preWetMode[] = {0, 1, 5, -1, 0};
    for (int r = 0; r < 5; ++r) {
        QByteArray line = QByteArray::number(r + 1);
        for (int f = 2; f <= 25; ++f) {
            const int v = f == 13 ? controlMethod[r] : f == 22 ? preWetMode[r] : 0;
            line += '\t' + QByteArray::number(v);
        }
        file += line + "\r\n";
    }
    const QByteArray report = reportOf(file);
    QCOMPARE(cellsOf(report, "Pre-wet mode"), QByteArray("Auto\tPreset\tPreset\tPreset\tAuto"));
    QCOMPARE(cellsOf(report, "Control method"),
             QByteArray("Preset\tAuto\tCalculation\tCalculation\tCalculation"));
}

void TestRecipeReport::labelsAfterThe26thAreDropped()
{
    QByteArray file = CurrentHeader + "\r\n";
    for (int n = 1; n <= 30; ++n) {
        file += "L" + QByteArray::number(n) + '\t';
    }
    file += "\r\n@\r\n";
    const auto backup = readRecipeBackup(file);
    QVERIFY(backup);
    QCOMPARE(backup->labels[0], QByteArray("L1"));
    QCOMPARE(backup->labels[24], QByteArray("L25"));
    QCOMPARE(backup->labels[25], QByteArray("Calibration Type"));
    const QByteArray report = writeRecipeReport(*backup, false);
    QVERIFY(!report.contains("L27"));
    QVERIFY(report.endsWith("\r\nL25\r\nCalibration Type\r\n"));
}

// A unit holds 99 recipes at most, but a file read in groups of the wrong size can hold more:
// every group gets its column.
void TestRecipeReport::moreThan99Recipes()
{
    QByteArray file = labelPart({}, 24);
    for (int r = 1; r <= 101; ++r) {
        file += QByteArray::number(r);
        for (int f = 2; f <= 25; ++f) {
            file += "\t" + QByteArray::number(f);
        }
        file += "\r\n";
    }
    const QByteArray report = reportOf(file);
    QByteArray numbers;
    for (int r = 1; r <= 101; ++r) {
        numbers += (r > 1 ? "\t" : "") + QByteArray::number(r);
    }
    QCOMPARE(cellsOf(report, "Recipe No."), numbers);
    QCOMPARE(cellsOf(report, "Temperature Coeff.").count('\t'), 100);
}

// Empty fields are 0; fields that hold no whole number of 32 bits are printed as they stand.
void TestRecipeReport::oddFields()
{
    QByteArray file = labelPart({}, 24);
    file += "1\t\t?13\t 255 \t2147483648\t12.5\t+62";
    for (int f = 8; f <= 25; ++f) {
        file += "\t1";
    }
    file += "\r\n";
    const QByteArray report = reportOf(file);
    QCOMPARE(cellsOf(report, "First Mix Time"), QByteArray("0"));
    QCOMPARE(cellsOf(report, "Cement timeout"), QByteArray("?13"));
    QCOMPARE(cellsOf(report, "Pre-wet water"), QByteArray("25.5"));
    QCOMPARE(cellsOf(report, "Moisture target"), QByteArray("2147483648"));
    QCOMPARE(cellsOf(report, "Preset final"), QByteArray("12.5"));
    QCOMPARE(cellsOf(report, "Final mix time"), QByteArray("62"));
}

void TestRecipeReport::noMarkerIsNoBackupFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header without line end") << QByteArray("Zelto-Control V 5.03");
    QTest::newRow("header only") << CurrentHeader + "\r\n";
    QTest::newRow("labels only") << QByteArray("Recipe No.\tFirst Mix Time\t\r\n1\t2\r\n");
    QTest::newRow("marker inside the header only") << QByteArray("Zelto-@\r\nRecipe No.\t\r\n");
    QTest::newRow("other text") << QByteArray("Some notes\r\nabout nothing\r\n");
}

void TestRecipeReport::noMarkerIsNoBackupFile()
{
    QFETCH(QByteArray, file);
    QVERIFY(!readRecipeBackup(file));
    QVERIFY(!recipeReport(file, false));
}

QTEST_APPLESS_MAIN(TestRecipeReport)
#include "tst_recipereport.moc"
