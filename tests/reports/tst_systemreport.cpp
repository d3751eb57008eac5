// The system report: whole backup files of both layouts and the odd ones, byte for byte.

#include "reports/SystemReport.h"

#include "backup/BackupFiles.h"

#include <QHash>
#include <QTest>

using namespace zcv;

namespace {

// The system parameters 101 to 146 in file order, each with a value.
struct Param
{
    const char* name;
    qint32 value;
};

const Param Params[] = {
    {"Water mode", 1},
    {"Meter flow", 1234567},
    {"Meter timeout", 30},
    {"Password", 4711},
    {"Language", 2},
    {"Busy mode", 1},
    {"Pre-wet water", 255},
    {"First mix time", 15},
    {"Cement timeout", 120},
    {"Moisture target", 65},
    {"Preset final", 80},
    {"Final mix time", 45},
    {"Control method", 2},
    {"Plus tolerance", 5},
    {"Recipe gain", 12},
    {"Minus tolerance", 7},
    {"Moisture offset", -250},
    {"Moisture gain", 10500},
    {"Dry weight", 2500},
    {"Calc. %", 33},
    {"Calibration water", 150},
    {"Water limit", 999},
    {"Water trim", -10},
    {"Batch counter", 65000},
    {"Gain", 3},
    {"Upper control threshold", 20},
    {"Lower control threshold", -20},
    {"Valve On/Off time", 15},
    {"Fine valve tolerance", 2},
    {"In-flight", 35},
    {"Averaging time", 4},
    {"Samples", 100},
    {"Pre-wet delay", 5},
    {"Pre-wet target", 42},
    {"Pre-wet mode", 1},
    {"Max. recipes", 99},
    {"Access mode", 1},
    {"Mix extension", 10},
    {"Cycle loops", 3},
    {"Cement weight", 350},
    {"Address", 7},
    {"Temperature", 187},
    {"Temperature coeff.", 125},
    {"Valve - Pre-wet", 2},
    {"Valve - Final-wet", 1},
    {"Calibration Type", 1},
};

const QByteArray CurrentHeader = "Zelto-Control V 5.03         01/02/2024    10:11:12";

// The lines up to the marker line as the backup writes them: the header line unless empty,
// then the first count names, each followed by TAB.
QByteArray labelPart(const QByteArray& header, int count)
{
    QByteArray file = header.isEmpty() ? QByteArray() : header + "\r\n";
    for (int i = 0; i < count; ++i) {
        file += QByteArray(Params[i].name) + '\t';
    }
    return file + "\r\n@\r\n";
}

// The value line of the first count values, each followed by TAB.
QByteArray valueLine(int count)
{
    QByteArray line;
    for (int i = 0; i < count; ++i) {
        line += QByteArray::number(Params[i].value) + '\t';
    }
    return line + "\r\n";
}

QByteArray systemFile(const QByteArray& header, int count)
{
    return labelPart(header, count) + valueLine(count);
}

QByteArray lines(const QByteArrayList& list)
{
    return list.join("\r\n") + "\r\n";
}

const QByteArrayList CurrentLines = {
    "Water mode\tUS",
    "Meter flow\t1.234567",
    "Meter timeout\t30",
    "Language\tGerman",
    "Busy mode\tWater",
    "Max. recipes\t99",
    "Pre-wet water\t25.5",
    "Pre-wet target\t4.2",
    "Pre-wet mode\tPreset",
    "Pre-wet delay\t5",
    "First mix time\t15",
    "Cement timeout\t120",
    "Moisture target\t6.5",
    "Preset final\t8",
    "Final mix time\t45",
    "Control method\tCalculation",
    "Plus tolerance\t0.5",
    "Recipe gain\t1.2",
    "Minus tolerance\t0.7",
    "Dry weight\t2500",
    "Calibration water\t15",
    "Water limit\t99.9",
    "Batch counter\t65000",
    "Moisture offset\t-0.025",
    "Moisture gain\t1.05",
    "Calc. %\t3.3",
    "Water trim\t-1",
    "Cement weight\t350",
    "Temperature\t18.7",
    "Temperature coeff.\t1.25",
    "Calibration Type\t1",
    "Gain\t3",
    "Upper control threshold\t20",
    "Lower control threshold\t-20",
    "Valve On/Off time\t1.5",
    "Fine valve tolerance\t0.2",
    "In-flight\t3.5",
    "Averaging time\t4",
    "Mix extension\t10",
    "Access mode\tlock",
    "Valve - Pre-wet\tBoth",
    "Valve - Final-wet\tCoarse",
    "Samples\t10",
    "Cycle loops\t3",
    "Address\t7",
};

// The lines, with the value of the line labelled label replaced.
QByteArrayList withValue(QByteArrayList lines, const QByteArray& label, const QByteArray& value)
{
    for (QByteArray& line : lines) {
        if (line.startsWith(label + '\t')) {
            line = label + '\t' + value;
        }
    }
    return lines;
}

// The report of the earlier layout: the same lines without Calibration Type, which that layout
// lacks, and with meter flow and the moisture calibration in the earlier scaling.
const QByteArrayList EarlierLines = [] {
    QByteArrayList lines = withValue(CurrentLines, "Meter flow", "1234.567");
    lines = withValue(lines, "Moisture offset", "-25");
    lines = withValue(lines, "Moisture gain", "1050");
    lines.removeOne("Calibration Type\t1");
    return lines;
}();

// The report of a current file that holds 45 values: the 46th, Calibration Type, prints 0.
const QByteArrayList CurrentLinesOf45 = withValue(CurrentLines, "Calibration Type", "0");

QByteArray reportOf(const QByteArray& file, bool decimalComma = false)
{
    const auto report = systemReport(file, decimalComma);
    return report ? *report : QByteArray("<no report>");
}

// The value text of the line that begins with label and a TAB.
QByteArray valueOf(const QByteArray& report, const QByteArray& label)
{
    for (const QByteArray& line : report.split('\n')) {
        if (line.startsWith(label + '\t')) {
            return line.mid(label.size() + 1).chopped(1);
        }
    }
    return "<no line>";
}

// A current-format file whose value slot k (1 to 46) holds value, all others 0.
QByteArray fileWithValue(int slot, const QByteArray& value)
{
    QByteArray line;
    for (int k = 1; k <= 46; ++k) {
        line += (k == slot ? value : QByteArray("0")) + '\t';
    }
    return labelPart(CurrentHeader, 46) + line + "\r\n";
}

} // namespace

class TestSystemReport : public QObject
{
    Q_OBJECT

private slots:
    void currentFormatFile();
    void earlierFormatFile();
    void earlierUnitWithHeaderLine();
    void fileFromTheBackupWriter();
    void currentHeaderWith45Names();
    void decimalComma();
    void passwordIsNeverWritten_data();
    void passwordIsNeverWritten();
    void valueTexts_data();
    void valueTexts();
    void valueLineEndingEarly();
    void emptyValueLine();
    void labelsAfterThe46thAreDropped();
    void valuesAfterThe46thAreNotRead();
    void noMarkerIsNoBackupFile_data();
    void noMarkerIsNoBackupFile();
};

void TestSystemReport::currentFormatFile()
{
    const auto backup = readSystemBackup(systemFile(CurrentHeader, 46));
    QVERIFY(backup);
    QVERIFY(backup->NewFormat);
    // The header line stands at the top only as part of the first label.
    QCOMPARE(writeSystemReport(*backup, false), CurrentHeader + "\r\n" + lines(CurrentLines));
}

void TestSystemReport::earlierFormatFile()
{
    const auto backup = readSystemBackup(systemFile({}, 45));
    QVERIFY(backup);
    QVERIFY(!backup->NewFormat);
    QCOMPARE(writeSystemReport(*backup, false), lines(EarlierLines));
}

// An earlier unit's header line that does not begin with "Zelto-" is copied all the same.
void TestSystemReport::earlierUnitWithHeaderLine()
{
    const QByteArray header = "KQ0815 V4.21  01/02/2024    10:11:12";
    QCOMPARE(reportOf(systemFile(header, 45)), header + "\r\n" + lines(EarlierLines));
}

// The files of the backup runs become the same reports.
void TestSystemReport::fileFromTheBackupWriter()
{
    const QDateTime when(QDate(2024, 2, 1), QTime(10, 11, 12));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (const int count : {46, 45}) {
        const QByteArray header = backupfile::headerLine(
            count == 46 ? "Zelto-Control V 5.03" : "Zelto-Control V 4.21", when, locale);
        QList<QByteArray> values;
        for (int i = 0; i < count; ++i) {
            values.append(QByteArray::number(Params[i].value));
        }
        const QByteArray file = header + backupfile::systemLabelLine(count) +
                                backupfile::MarkerLine + backupfile::systemValueLine(values);
        // The earlier unit's header begins with "Zelto-" too: read as the current layout.
        QCOMPARE(reportOf(file), header + lines(count == 46 ? CurrentLines : CurrentLinesOf45));
    }
}

void TestSystemReport::currentHeaderWith45Names()
{
    // The line end before the "@" is the 46th label; the fixed label replaces it, and the
    // missing 46th value prints 0.
    QCOMPARE(reportOf(systemFile(CurrentHeader, 45)),
             CurrentHeader + "\r\n" + lines(CurrentLinesOf45));
}

void TestSystemReport::decimalComma()
{
    const QByteArray report = reportOf(systemFile(CurrentHeader, 46), true);
    QCOMPARE(valueOf(report, "Meter flow"), QByteArray("1,234567"));
    QCOMPARE(valueOf(report, "Moisture offset"), QByteArray("-0,025"));
    QCOMPARE(valueOf(report, "Temperature coeff."), QByteArray("1,25"));
    QCOMPARE(valueOf(report, "Preset final"), QByteArray("8"));
    QCOMPARE(valueOf(report, "Lower control threshold"), QByteArray("-20"));
    QCOMPARE(report.count(','), 16);
}

void TestSystemReport::passwordIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("current") << fileWithValue(4, "918273");
    QTest::newRow("earlier") << labelPart({}, 45) + "0\t0\t0\t918273\t\r\n";
    QTest::newRow("unreadable") << fileWithValue(4, "918x273");
}

void TestSystemReport::passwordIsNeverWritten()
{
    QFETCH(QByteArray, file);
    const QByteArray report = reportOf(file);
    QVERIFY(!report.contains("918"));
    QVERIFY(!report.contains("Password"));
}

void TestSystemReport::valueTexts_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("text");

    // Codes the tables do not list print as numbers.
    QTest::newRow("water mode 3") << 1 << QByteArray("3") << QByteArray("Water mode") << "3";
    QTest::newRow("water mode 2") << 1 << QByteArray("2") << QByteArray("Water mode") << "Timed";
    QTest::newRow("language 7") << 5 << QByteArray("7") << QByteArray("Language") << "Danish";
    QTest::newRow("language 8") << 5 << QByteArray("8") << QByteArray("Language") << "8";
    QTest::newRow("busy mode -1") << 6 << QByteArray("-1") << QByteArray("Busy mode") << "-1";
    QTest::newRow("busy mode 2") << 6 << QByteArray("2") << QByteArray("Busy mode") << "Admix";
    QTest::newRow("access mode 0")
        << 37 << QByteArray("0") << QByteArray("Access mode") << "Unlock";
    QTest::newRow("access mode 2") << 37 << QByteArray("2") << QByteArray("Access mode") << "2";
    QTest::newRow("valve 3") << 44 << QByteArray("3") << QByteArray("Valve - Pre-wet") << "3";
    QTest::newRow("final valve 0")
        << 45 << QByteArray("0") << QByteArray("Valve - Final-wet") << "Fine";
    QTest::newRow("pre-wet mode 2") << 35 << QByteArray("2") << QByteArray("Pre-wet mode") << "2";
    QTest::newRow("control method 3")
        << 13 << QByteArray("3") << QByteArray("Control method") << "3";
    QTest::newRow("control method 1")
        << 13 << QByteArray("1") << QByteArray("Control method") << "Auto";
    // Scaled values, below 0.0001 too.
    QTest::newRow("meter flow 500")
        << 2 << QByteArray("500") << QByteArray("Meter flow") << "0.0005";
    QTest::newRow("meter flow 5") << 2 << QByteArray("5") << QByteArray("Meter flow") << "0.000005";
    QTest::newRow("meter flow -99")
        << 2 << QByteArray("-99") << QByteArray("Meter flow") << "-0.000099";
    QTest::newRow("temperature coeff. 125")
        << 43 << QByteArray("125") << QByteArray("Temperature coeff.") << "1.25";
    QTest::newRow("calibration type")
        << 46 << QByteArray("7") << QByteArray("Calibration Type") << "7";
    // Odd fields: empty is 0, the rest as it stands.
    QTest::newRow("empty") << 3 << QByteArray() << QByteArray("Meter timeout") << "0";
    QTest::newRow("junk") << 7 << QByteArray("?13") << QByteArray("Pre-wet water") << "?13";
    QTest::newRow("too big") << 7 << QByteArray("4294967296") << QByteArray("Pre-wet water")
                             << "4294967296";
    QTest::newRow("blanks and sign")
        << 7 << QByteArray(" +255 ") << QByteArray("Pre-wet water") << "25.5";
}

void TestSystemReport::valueTexts()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, label);
    QFETCH(QString, text);
    QCOMPARE(valueOf(reportOf(fileWithValue(slot, value)), label), text.toLatin1());
}

void TestSystemReport::valueLineEndingEarly()
{
    // The line holds three values: water mode 2 (Timed), meter flow and meter timeout.
    const QByteArray report = reportOf(labelPart(CurrentHeader, 46) + "2\t500\t60\t\r\n");
    QCOMPARE(valueOf(report, "Water mode"), QByteArray("Timed"));
    QCOMPARE(valueOf(report, "Meter flow"), QByteArray("0.0005"));
    QCOMPARE(valueOf(report, "Meter timeout"), QByteArray("60"));
    QCOMPARE(valueOf(report, "Language"), QByteArray("English"));
    QCOMPARE(valueOf(report, "Busy mode"), QByteArray("All"));
    QCOMPARE(valueOf(report, "Pre-wet mode"), QByteArray("Auto"));
    QCOMPARE(valueOf(report, "Control method"), QByteArray("Preset"));
    QCOMPARE(valueOf(report, "Access mode"), QByteArray("Unlock"));
    QCOMPARE(valueOf(report, "Valve - Pre-wet"), QByteArray("Fine"));
    QCOMPARE(valueOf(report, "Valve - Final-wet"), QByteArray("Fine"));
    QCOMPARE(valueOf(report, "Moisture gain"), QByteArray("0"));
    QCOMPARE(report.count("\r\n"), 46);
}

// A backup that stopped at its first parameter leaves an empty value line.
void TestSystemReport::emptyValueLine()
{
    for (const QByteArray& rest : {QByteArray("\r\n"), QByteArray()}) {
        // Every value 0: the word for code 0 where there is one.
        const QHash<QByteArray, QByteArray> words = {
            {"Water mode", "Metric"},    {"Language", "English"},      {"Busy mode", "All"},
            {"Pre-wet mode", "Auto"},    {"Control method", "Preset"}, {"Access mode", "Unlock"},
            {"Valve - Pre-wet", "Fine"}, {"Valve - Final-wet", "Fine"}};
        QByteArrayList expected;
        for (const QByteArray& line : EarlierLines) {
            const QByteArray label = line.left(line.indexOf('\t'));
            expected.append(label + '\t' + words.value(label, "0"));
        }
        QCOMPARE(reportOf(labelPart({}, 45) + rest), lines(expected));
    }
}

void TestSystemReport::labelsAfterThe46thAreDropped()
{
    QByteArray file = CurrentHeader + "\r\n";
    for (int n = 1; n <= 50; ++n) {
        file += "L" + QByteArray::number(n) + '\t';
    }
    file += "\r\n@\r\n" + valueLine(46);
    const auto backup = readSystemBackup(file);
    QVERIFY(backup);
    QCOMPARE(backup->labels[44], QByteArray("L45\t"));
    QCOMPARE(backup->labels[45], QByteArray("Calibration Type\t"));
    QVERIFY(!writeSystemReport(*backup, false).contains("L47"));
}

void TestSystemReport::valuesAfterThe46thAreNotRead()
{
    const QByteArray file = labelPart(CurrentHeader, 46) + valueLine(46).chopped(2) + "junk\t9\r\n";
    QCOMPARE(reportOf(file), CurrentHeader + "\r\n" + lines(CurrentLines));
}

void TestSystemReport::noMarkerIsNoBackupFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("labels only") << CurrentHeader + "\r\nWater mode\tMeter flow\t\r\n";
    QTest::newRow("other text") << QByteArray("Some notes\r\nabout nothing\r\n");
}

void TestSystemReport::noMarkerIsNoBackupFile()
{
    QFETCH(QByteArray, file);
    QVERIFY(!readSystemBackup(file));
    QVERIFY(!systemReport(file, false));
}

QTEST_APPLESS_MAIN(TestSystemReport)
#include "tst_systemreport.moc"
