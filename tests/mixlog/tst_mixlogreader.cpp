// The mix log file read back as data: sections, columns by title, the batch cell, repeats,
// counts and bad input; and the log of a CR LF unit as the download writes it.

#include "BadInputFiles.h"
#include "MixLogExpectations.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"
#include "WhyNot.h"

#include "mixlog/MixLogJob.h"
#include "mixlog/MixLogNumber.h"
#include "mixlog/MixLogReader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// A section's head with a short title line; the reader maps by title, so three columns do.
QByteArray head(const QByteArray& titles = "Batch No./Recipe No. Control Method\tFinal %\t"
                                           "Total Water")
{
    // Each call yields one complete section head, title line included, so a test makes several
    // sections by joining head() and records. Some rows add a line feed straight after it, as a CR
    // LF unit does.
    return sectionHeadWithTitles(titles);
}

// One record as the test states it: batch|recipe|method, then its cells by column.
QString described(const MixLog& log, const MixLogRecord& record)
{
    // The batch cell shows up twice: split into its three parts before the colon, and as written
    // among the cells after it. A cell that does not split gives "|| : Test batch|6.61|90.2", so a
    // test sees both the failed split and the text that was kept.
    const MixLogBatch b = log.batchOf(record);
    return QStringList{b.batch, b.recipe, b.method}.join('|') + " : " + log.cells(record).join('|');
}

} // namespace

// Qt Test runs each private slot as a test of its own, except those ending in _data: these fill a
// table, and the slot of the same name without _data then runs once per row.
class TestMixLogReader : public QObject
{
    Q_OBJECT
private slots:
    void smallLogs_data();
    void smallLogs();
    void notAMixLog_data();
    void notAMixLog();
    void sectionHeads();
    void numbers_data();
    void numbers();
    void filesOverTheLimitAreRefused();
    void crLfUnitDownloadedTwice();
};

// Each row gives the bytes of a file, the columns of the whole log, the records in described()
// form and the three counts. All of these rows must be read successfully; input that must be
// refused belongs in notAMixLog_data().
void TestMixLogReader::smallLogs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("records");
    // Repeats are included in the first count, so it is the number of records kept plus the
    // repeats skipped.
    QTest::addColumn<QList<int>>("counts"); // read, repeats skipped, not read

    // The strings a, b and c are what described() makes of recA, recB and recC under these three
    // titles, so a change to one side needs the same change to the other.
    const QStringList three{"Batch No./Recipe No. Control Method", "Final %", "Total Water"};
    const QString a = "0412|03|Auto : 0412/03 Auto|6.61|90.2";
    const QString b = "0413|12|Preset : 0413/12 Preset|6.70|101.5";
    const QString c = "0414|03|Calc : 0414/03 Calc|6.55|88.0";
    const QByteArray recA = "0412/03 Auto\t6.61\t90.2";
    const QByteArray recB = "0413/12 Preset\t6.70\t101.5";
    const QByteArray recC = "0414/03 Calc\t6.55\t88.0";

    QTest::newRow("one section") << head() + recA + "\r\n" + recB + "\r\n"
                                 << three << QStringList{a, b} << QList<int>{2, 0, 0};
    // The second section repeats A and B and adds C: 2 + 3 = 5 records read, 2 skipped as repeats,
    // 3 kept in the order of their first appearance.
    QTest::newRow("two overlapping sections")
        << head() + recA + "\r\n" + recB + "\r\n" + head() + recA + "\r\n" + recB + "\r\n" + recC +
               "\r\n"
        << three << QStringList{a, b, c} << QList<int>{5, 2, 0};
    // The extra line feed is neither counted as an unread line nor kept in the record's text.
    // Otherwise the counts would be off, and smallLogs() would find the line feed in the text.
    QTest::newRow("CR LF unit: a line feed opens each record line")
        << head() + "\n" + recA + "\r\n\n" + recB + "\r\n" + head() + "\n" + recB + "\r\n"
        << three << QStringList{a, b} << QList<int>{3, 1, 0};
    QTest::newRow("LF line ends of an editor")
        << QByteArray(head() + "\n" + recA + "\n" + recB + "\n").replace("\r\n", "\n") << three
        << QStringList{a, b} << QList<int>{2, 0, 0};
    QTest::newRow("decimal comma kept as written")
        << head() + "0412/03 Auto\t6,61\t90,2\r\n"
        << three << QStringList{"0412|03|Auto : 0412/03 Auto|6,61|90,2"} << QList<int>{1, 0, 0};
    // The log's columns are the union over its sections in order of first appearance: Slump keeps
    // its place from the first section and Total Water is added behind. Every record is filled up
    // to that union, so A ends in an empty Total Water and B has an empty Slump.
    QTest::newRow("unknown column kept, missing one empty")
        << head("Batch No./Recipe No. Control Method\tSlump\tFinal %") +
               "0412/03 Auto\t80\t6.61\r\n" + head() + recB + "\r\n"
        << QStringList{"Batch No./Recipe No. Control Method", "Slump", "Final %", "Total Water"}
        << QStringList{"0412|03|Auto : 0412/03 Auto|80|6.61|",
                       "0413|12|Preset : 0413/12 Preset||6.70|101.5"}
        << QList<int>{2, 0, 0};
    // The batch cell is found by its title, not by being first, so the split still works with
    // Total Water in front.
    QTest::newRow("columns in another order")
        << head("Total Water\tBatch No./Recipe No. Control Method\tFinal %") +
               "90.2\t0412/03 Auto\t6.61\r\n"
        << QStringList{"Total Water", "Batch No./Recipe No. Control Method", "Final %"}
        << QStringList{"0412|03|Auto : 90.2|0412/03 Auto|6.61"} << QList<int>{1, 0, 0};
    // Blanks around the numbers are dropped from the batch and recipe parts, but the cell itself
    // stays as the file has it.
    QTest::newRow("first cell with padded numbers")
        << head() + "   7/  2 Auto\t6.61\t90.2\r\n  12 / 10 Preset\t6.70\t101.5\r\n"
        << three
        << QStringList{"7|2|Auto :    7/  2 Auto|6.61|90.2",
                       "12|10|Preset :   12 / 10 Preset|6.70|101.5"}
        << QList<int>{2, 0, 0};
    // A split needs a batch, a recipe and a method. "0412/3" has no method, so all three parts
    // stay empty, yet both lines count as records and keep their other cells.
    QTest::newRow("first cell that does not split")
        << head() + "Test batch\t6.61\t90.2\r\n0412/3\t6.62\t90.3\r\n"
        << three << QStringList{"|| : Test batch|6.61|90.2", "|| : 0412/3|6.62|90.3"}
        << QList<int>{2, 0, 0};
    // Missing cells at the end read as empty. The tab behind 101.5 opens a fourth cell under three
    // titles, which is accepted because that cell is empty; compare "extra" in the row of lines
    // that are no record.
    QTest::newRow("fewer cells, and empty ones")
        << head() + "0412/03 Auto\t6.61\r\n0413/12 Preset\t\t101.5\t\r\n"
        << three
        << QStringList{"0412|03|Auto : 0412/03 Auto|6.61|",
                       "0413|12|Preset : 0413/12 Preset||101.5"}
        << QList<int>{2, 0, 0};
    // A last line without a line end may be half a record, so it is counted as not read, even
    // though its start looks like a batch cell.
    QTest::newRow("truncated last line")
        << head() + recA + "\r\n0413/12 Pres" << three << QStringList{a} << QList<int>{1, 0, 1};
    // The four lines not read are the junk in front of the head, "?10", record B with a filled
    // fourth cell, and the one with a control character. The blank line before C is passed over
    // without being counted.
    QTest::newRow("lines that are no record")
        << "junk before\r\n" + head() + recA + "\r\n?10\r\n" + recB + "\textra\r\n" + "0415/03" +
               QByteArray("\x01") + "\t6.6\t90\r\n\r\n" + recC + "\r\n"
        << three << QStringList{a, c} << QList<int>{2, 0, 4};
    QTest::newRow("title line without a head")
        << "Batch No./Recipe No. Control Method\tFinal %\tTotal Water\r\n" + recA + "\r\n"
        << three << QStringList{a} << QList<int>{1, 0, 0};
    // No records is still a successful read: the titles alone make it a mix log.
    QTest::newRow("only a head: the unit sent nothing")
        << head() << three << QStringList{} << QList<int>{0, 0, 0};
    QTest::newRow("Latin-1 text") << head() + "0412/03 Auto\xB0\t6.61\t90.2\r\n"
                                  << three
                                  << QStringList{QStringLiteral(
                                         "0412|03|Auto\u00B0 : 0412/03 Auto\u00B0|6.61|90.2")}
                                  << QList<int>{1, 0, 0};
}

void TestMixLogReader::smallLogs()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, counts);

    const Result<MixLog> log = readMixLog(file);
    QVERIFY2(log, qPrintable(whyNot(log)));
    QCOMPARE(log->columns, columns);
    QStringList got;
    for (const MixLogRecord& record : log->records) {
        got.append(described(*log, record));
        // A line feed left in the text would also keep the same record from matching its repeat in
        // a section without one.
        QVERIFY(!record.text.contains('\n'));
    }
    QCOMPARE(got, records);
    QCOMPARE(
        (QList<int>{log->counts.recordsRead, log->counts.repeatsSkipped, log->counts.linesNotRead}),
        counts);
}

void TestMixLogReader::notAMixLog_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary garbage") << binaryGarbage(4096, true);
    QTest::newRow("records without titles") << QByteArray("0412/03 Auto\t6.61\t90.2\r\n");
    // The cut is made behind the last CR LF of the head, which drops the titles only as long as
    // the title line does not itself end in CR LF.
    QTest::newRow("a head without its title line")
        << head().left(head().lastIndexOf("\r\n") + 2) + "0412/03 Auto\t6.61\t90.2\r\n";
    // One byte missing at the end is enough: titles on an unfinished line are not accepted.
    QTest::newRow("title line cut off") << QByteArray(head()).chopped(1);
    // "Final %" and 300 tabs make 301 cells. The line is refused as titles although it starts with
    // a known one.
    QTest::newRow("title line too wide")
        << QByteArray("Final %") + QByteArray(300, '\t') + "\r\n0412/03 Auto\t6.61\r\n";
}

void TestMixLogReader::notAMixLog()
{
    QFETCH(QByteArray, file);
    const Result<MixLog> log = readMixLog(file);
    QVERIFY(!log);
    QCOMPARE(log.kind(), FailureKind::BadFile);
    // The text names no file, since readMixLog() is given only bytes.
    QCOMPARE(log.text(), QStringLiteral("it holds no line of mix log column titles"));
}

void TestMixLogReader::sectionHeads()
{
    // A head cut off before its title line (a download that failed halfway) is no section.
    const QByteArray file =
        head().left(head().indexOf("\r\n\r\n") + 2) + head() + "0412/03 Auto\t6.61\t90.2\r\n" +
        QByteArray(head()).replace("2:03:53 PM", "3:10:00 PM") + "0413/12 Preset\t6.70\t101.5\r\n";
    const Result<MixLog> log = readMixLog(file);
    QVERIFY2(log, qPrintable(whyNot(log)));
    QCOMPARE(log->sections.size(), 2);
    QCOMPARE(log->sections[0].version, QStringLiteral("KQ0917 V7.6"));
    QCOMPARE(log->sections[0].created, QStringLiteral("12/15/26  2:03:53 PM"));
    QCOMPARE(log->sections[1].created, QStringLiteral("12/15/26  3:10:00 PM"));
    // A section's line is the first line of its head, not that of its titles, and lines count from
    // 1; a record's section is an index from 0.
    QCOMPARE(log->sections[0].line, 5);
    QCOMPARE(log->sections[1].line, 12);
    QCOMPARE(log->sections[1].titles.size(), 3);
    QCOMPARE(log->records[0].line, 11);
    QCOMPARE(log->records[1].section, 1);
    QCOMPARE(log->records[1].line, 18);
    // The lines of the cut head are not counted as unread either.
    QCOMPARE(log->counts.linesNotRead, 0);
}

void TestMixLogReader::numbers_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("value"); // NaN: no number
    // A cell that is no number must come through unchanged, so here "1,234.5" and "1.2.3" stand as
    // in the first column.
    QTest::addColumn<QString>("withComma");

    const double none = qQNaN();
    QTest::newRow("point") << "6.61" << 6.61 << "6,61";
    QTest::newRow("comma") << "6,61" << 6.61 << "6,61";
    QTest::newRow("whole") << "1507" << 1507.0 << "1507";
    QTest::newRow("negative") << "-0.1" << -0.1 << "-0,1";
    QTest::newRow("plus, blanks kept") << " +3.50 " << 3.5 << " +3,50 ";
    QTest::newRow("leading zeros kept") << "0412" << 412.0 << "0412";
    QTest::newRow("no digit in front") << ".5" << 0.5 << ",5";
    QTest::newRow("comma is no thousands separator") << "1,234.5" << none << "1,234.5";
    QTest::newRow("two marks") << "1.2.3" << none << "1.2.3";
    QTest::newRow("empty") << "" << none << "";
    QTest::newRow("mark alone") << "." << none << ".";
    QTest::newRow("exponent") << "1e3" << none << "1e3";
    QTest::newRow("text") << "Auto" << none << "Auto";
    QTest::newRow("batch cell") << "0412/03 Auto" << none << "0412/03 Auto";
    QTest::newRow("mark behind") << "5." << 5.0 << "5,";
    QTest::newRow("control blanks") << "\t\v7\f\r" << 7.0 << "\t\v7\f\r";
    QTest::newRow("sign alone") << "-" << none << "-";
    QTest::newRow("two signs") << "+-1" << none << "+-1";
    QTest::newRow("blank inside") << "6 .5" << none << "6 .5";
    // QString::trimmed() would strip this blank and QChar::isDigit() accepts the digit in the next
    // row, so neither can stand in for the narrower rules checked here.
    QTest::newRow("no-break space")
        << QStringLiteral("\u00a06.5") << none << QStringLiteral("\u00a06.5");
    QTest::newRow("other digits") << QStringLiteral("\u0663") << none << QStringLiteral("\u0663");
}

void TestMixLogReader::numbers()
{
    QFETCH(QString, cell);
    QFETCH(double, value);
    QFETCH(QString, withComma);

    const std::optional<double> got = mixLogNumber(cell);
    // NaN compares unequal even to itself, so the rows without a number are told apart by qIsNaN()
    // and not by comparing values.
    QCOMPARE(got.has_value(), !qIsNaN(value));
    if (got) {
        QCOMPARE(*got, value);
    }
    QCOMPARE(withDecimalMark(cell, ','), withComma);
    // The way back gives a point whichever mark the cell had: "6,61" becomes "6.61", while
    // "1,234.5" is no number and keeps both its marks.
    QCOMPARE(withDecimalMark(withComma, '.'), got ? QString(cell).replace(',', '.') : cell);
}

void TestMixLogReader::filesOverTheLimitAreRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    writeFile(path, head() + "0412/03 Auto\t6.61\t90.2\r\n");
    // The same content is first read while small, so the refusal further down can only come from
    // the size.
    const Result<MixLog> small = readMixLogFile(path);
    QVERIFY2(small, qPrintable(whyNot(small)));
    {
        // One byte over the limit. The block ends the life of the QFile before the path is read
        // again.
        QFile f(path);
        QVERIFY(f.resize(64 * 1024 * 1024 + 1)); // sparse: takes no room on the disk
    }
    const Result<MixLog> large = readMixLogFile(path);
    QVERIFY(!large);
    QCOMPARE(large.kind(), FailureKind::BadFile);
    QCOMPARE(large.text(), path + " is larger than 64 MiB, too large for a mix log");

    const Result<MixLog> missing = readMixLogFile(dir.filePath("none.txt"));
    QVERIFY(!missing);
    QCOMPARE(missing.kind(), FailureKind::BadFile);
    QCOMPARE(missing.text(),
             "cannot read " + dir.filePath("none.txt") + ": No such file or directory");
    const Result<MixLog> folder = readMixLogFile(dir.path());
    QVERIFY(!folder);
    QCOMPARE(folder.kind(), FailureKind::BadFile);
    // Only the start is compared; the system's reason behind it is left open.
    QVERIFY2(folder.text().startsWith("cannot read " + dir.path()), qPrintable(folder.text()));
}

// A unit that ends its records in CR LF (zcv-sim --crlf), with a few empty cells, downloaded
// twice into one file: every record once, without its line feed, empty cells empty.
void TestMixLogReader::crLfUnitDownloadedTwice()
{
    const QList<QByteArray> records = zsim::makeMixLog(12, {.emptyCells = true});
    TestBench bench;
    SimPeer peer;
    peer.unit().mixLog() = records;
    peer.unit().faults().crlf = true;
    bench.port.setPeer(&peer);
    QTemporaryDir dir;
    const QString path = dir.filePath("Mix.txt");
    // Each download takes one answer for its file name, and both name the same file. The second
    // download adds its section behind the first, which is why two sections are expected below.
    bench.prompts.saveAnswers = {path, path};
    QVERIFY(downloadMixLog(bench.context).succeeded());
    QVERIFY(downloadMixLog(bench.context).succeeded());
    // Makes sure that the file really has the form under test: CR LF behind one record and a
    // further line feed in front of the next.
    QVERIFY(readFile(path).contains("\r\n\n0002/03 Calc\t"));

    const Result<MixLog> log = readMixLogFile(path);
    QVERIFY2(log, qPrintable(whyNot(log)));
    QCOMPARE(log->sections.size(), 2);
    QCOMPARE(log->columns.size(), 20);
    QCOMPARE(log->records.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Compared as Latin-1, byte for character, and in the unit's order: the repeats from the
        // second download must not move or replace the first copies.
        QCOMPARE(log->records[i].text, QString::fromLatin1(records[i]));
    }
    // 2 downloads of 12 records give 24 read, and the 12 of the second are all repeats.
    QCOMPARE(log->counts.recordsRead, 24);
    QCOMPARE(log->counts.repeatsSkipped, 12);
    QCOMPARE(log->counts.linesNotRead, 0);

    // Batch 12: no Final % (every 4th) and no Calc Target % (every 6th); Total Water is there.
    const QStringList cells = log->cells(log->records[11]);
    QCOMPARE(cells[log->columnOf("Batch No./Recipe No. Control Method")], "0012/03 Auto");
    QCOMPARE(cells[log->columnOf("Final %")], QString());
    QCOMPARE(cells[log->columnOf("Calc Target %")], QString());
    QVERIFY(!cells[log->columnOf("Total Water")].isEmpty());
    // The recipe is text and keeps its leading zero.
    QCOMPARE(log->batchOf(log->records[11]).recipe, "03");
}

// Runs without a GUI, so no display is needed. The .moc include has to follow because the Q_OBJECT
// class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestMixLogReader)
#include "tst_mixlogreader.moc"
