// Cell texts of the reports: scaled values, value fields as read from a file, mode words.

#include "reports/CellRules.h"
#include "reports/ScaledText.h"
#include "reports/ValueFields.h"

#include <QTest>

using namespace zcv;

// Each step from file text to printed cell is tested by itself: splitValueFields() cuts text into
// fields, readFieldValue() turns a field into a number or keeps its text, and cellText() prints it
// by a rule. ScaledText() is tested directly with both decimal marks. The test of unreadable
// fields passes the result of one step on to the next.
class TestReportCells : public QObject
{
    Q_OBJECT

private slots:
    void scaledText_data();
    void scaledText();
    void splitsFieldsAtTabsAndLineEnds_data();
    void splitsFieldsAtTabsAndLineEnds();
    void readsFieldValues_data();
    void readsFieldValues();
    void unreadableFieldIsWrittenAsItStands();
    void wordsForCodes();
};

void TestReportCells::scaledText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("comma");

    QTest::newRow("255 / 10") << 255 << 10 << "25.5"
                              << "25,5";
    // A whole result drops its zeros together with the decimal mark, so both columns are the same.
    QTest::newRow("250 / 10 is whole") << 250 << 10 << "25"
                                       << "25";
    QTest::newRow("5 / 10") << 5 << 10 << "0.5"
                            << "0,5";
    QTest::newRow("-3 / 10") << -3 << 10 << "-0.3"
                             << "-0,3";
    QTest::newRow("1234 / 1000") << 1234 << 1000 << "1.234"
                                 << "1,234";
    QTest::newRow("25 / 10000") << 25 << 10000 << "0.0025"
                                << "0,0025";
    QTest::newRow("0 / 10") << 0 << 10 << "0"
                            << "0";
    QTest::newRow("-250 / 10 is whole") << -250 << 10 << "-25"
                                        << "-25";
    QTest::newRow("125 / 100") << 125 << 100 << "1.25"
                               << "1,25";
    QTest::newRow("1000 / 1000") << 1000 << 1000 << "1"
                                 << "1";
    // 1.010 loses its last zero, while the zero between the two ones stays.
    QTest::newRow("1010 / 1000 trailing zero") << 1010 << 1000 << "1.01"
                                               << "1,01";
    // 0.000500 is cut to 0.0005: zeros after the last other digit go, those before it hold the
    // place.
    QTest::newRow("500 / 1000000") << 500 << 1000000 << "0.0005"
                                   << "0,0005";
    QTest::newRow("1234567 / 1000000") << 1234567 << 1000000 << "1.234567"
                                       << "1,234567";
    // Below 0.0001: plain digits, never an exponent.
    QTest::newRow("5 / 1000000") << 5 << 1000000 << "0.000005"
                                 << "0,000005";
    QTest::newRow("-99 / 1000000") << -99 << 1000000 << "-0.000099"
                                   << "-0,000099";
    QTest::newRow("1 / 1000000") << 1 << 1000000 << "0.000001"
                                 << "0,000001";
    // Ten significant digits must survive, more than the six that Qt's default formatting of a
    // double keeps.
    QTest::newRow("highest / 10") << 2147483647 << 10 << "214748364.7"
                                  << "214748364,7";
    // The LL suffix makes the constant 64 bits wide before the cast, since 2147483648 alone does
    // not fit an int. The value also has no positive counterpart in 32 bits, so code that negates
    // it as an int to print the digits would overflow.
    QTest::newRow("lowest / 1000000") << int(-2147483648LL) << 1000000 << "-2147.483648"
                                      << "-2147,483648";
    QTest::newRow("lowest / 1") << int(-2147483648LL) << 1 << "-2147483648"
                                << "-2147483648";
}

void TestReportCells::scaledText()
{
    QFETCH(int, value);
    QFETCH(int, divisor);
    QFETCH(QString, stop);
    QFETCH(QString, comma);
    QCOMPARE(ScaledText(value, divisor, false), stop);
    QCOMPARE(ScaledText(value, divisor, true), comma);
}

void TestReportCells::splitsFieldsAtTabsAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QList<QByteArray>>("fields");

    using L = QList<QByteArray>;
    // Line ends leave no trace in the list: two lines of three fields become six fields in a row,
    // and it is up to the caller to group them by count.
    QTest::newRow("recipe lines") << QByteArray("1\t10\t20\r\n2\t30\t40\r\n")
                                  << L{"1", "10", "20", "2", "30", "40"};
    // The tab before the line end opens no fourth field, although two tabs in the middle of a line
    // do hold an empty one.
    QTest::newRow("system line, trailing tab") << QByteArray("5\t6\t7\t\r\n") << L{"5", "6", "7"};
    QTest::newRow("empty value line") << QByteArray("\r\n") << L{};
    QTest::newRow("nothing") << QByteArray() << L{};
    QTest::newRow("two tabs hold an empty field") << QByteArray("1\t\t3\r\n") << L{"1", "", "3"};
    QTest::newRow("blank lines add nothing")
        << QByteArray("1\t2\r\n\r\n\r\n3\t4\r\n\r\n") << L{"1", "2", "3", "4"};
    QTest::newRow("LF or CR alone ends a line")
        << QByteArray("1\t2\n3\r4") << L{"1", "2", "3", "4"};
    QTest::newRow("last line without line end") << QByteArray("1\t2\r\n3") << L{"1", "2", "3"};
    // A last field of nothing but blanks is dropped like an empty one, so "2" becomes the second
    // field and not the third.
    QTest::newRow("blank field before a line end") << QByteArray("1\t  \r\n2") << L{"1", "2"};
    // The empty field before the first tab is kept, so 5 stays in second place.
    QTest::newRow("leading tab") << QByteArray("\t5\r\n") << L{"", "5"};
}

void TestReportCells::splitsFieldsAtTabsAndLineEnds()
{
    QFETCH(QByteArray, part);
    QFETCH(QList<QByteArray>, fields);
    QCOMPARE(splitValueFields(part), fields);
}

// A readable field gives its number and an empty unreadable text; any other gives 0 and its own
// text. The number 0 therefore does not tell whether a field could be read, but the text does.
void TestReportCells::readsFieldValues_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("unreadable");

    QTest::newRow("plain") << QByteArray("255") << 255 << QByteArray();
    QTest::newRow("negative") << QByteArray("-3") << -3 << QByteArray();
    QTest::newRow("plus sign") << QByteArray("+7") << 7 << QByteArray();
    QTest::newRow("leading zeros") << QByteArray("007") << 7 << QByteArray();
    QTest::newRow("blanks around") << QByteArray("  42 ") << 42 << QByteArray();
    QTest::newRow("empty is 0") << QByteArray() << 0 << QByteArray();
    QTest::newRow("blank is 0") << QByteArray("   ") << 0 << QByteArray();
    QTest::newRow("highest") << QByteArray("2147483647") << 2147483647 << QByteArray();
    QTest::newRow("lowest") << QByteArray("-2147483648") << int(-2147483648LL) << QByteArray();
    // One above the highest 32-bit value: the digits are kept as text instead of wrapping round to
    // a negative number.
    QTest::newRow("above 32 bits") << QByteArray("2147483648") << 0 << QByteArray("2147483648");
    QTest::newRow("below 32 bits") << QByteArray("-2147483649") << 0 << QByteArray("-2147483649");
    QTest::newRow("far above") << QByteArray("99999999999999999999") << 0
                               << QByteArray("99999999999999999999");
    QTest::newRow("decimal") << QByteArray("12.5") << 0 << QByteArray("12.5");
    QTest::newRow("error reply") << QByteArray("?13") << 0 << QByteArray("?13");
    // The outer blanks go even from an unreadable field, and the leading 12 is not taken as the
    // value.
    QTest::newRow("trailing junk") << QByteArray(" 12abc ") << 0 << QByteArray("12abc");
    QTest::newRow("sign alone") << QByteArray("-") << 0 << QByteArray("-");
    QTest::newRow("blank inside") << QByteArray("1 2") << 0 << QByteArray("1 2");
    QTest::newRow("two signs") << QByteArray("--1") << 0 << QByteArray("--1");
}

void TestReportCells::readsFieldValues()
{
    QFETCH(QByteArray, field);
    QFETCH(int, number);
    QFETCH(QByteArray, unreadable);
    const FieldValue value = readFieldValue(field);
    QCOMPARE(value.number, number);
    QCOMPARE(value.unreadable, unreadable);
}

// The text of an unreadable field goes before every kind of rule tried here: scaled, word and
// integer.
void TestReportCells::unreadableFieldIsWrittenAsItStands()
{
    const FieldValue junk = readFieldValue(" ?13 ");
    // An unreadable field carries the number 0, which is the code of "Auto" here. A rule that
    // looked at the number alone would print "Auto", or "0" in the scaled and integer cells, and
    // hide the bad field.
    static constexpr CodeWord Words[] = {{0, "Auto"}};
    QCOMPARE(cellText(junk, scaledCell(10), true, false), QByteArray("?13"));
    // The fallback word is for numbers without a word of their own, not for text.
    QCOMPARE(cellText(junk, wordCell(Words, "Preset"), true, false), QByteArray("?13"));
    QCOMPARE(cellText(junk, integerCell(), true, false), QByteArray("?13"));
}

void TestReportCells::wordsForCodes()
{
    static constexpr CodeWord Words[] = {{0, "Fine"}, {1, "Coarse"}};
    // Wraps a number as a readable field, with empty unreadable text, and prints it with the first
    // divisor and a decimal point.
    const auto text = [](const CellRule& rule, qint32 n) {
        return cellText({n, {}}, rule, true, false);
    };
    QCOMPARE(text(wordCell(Words), 1), QByteArray("Coarse"));
    // Without a fallback word, a code missing from the table is printed as its number.
    QCOMPARE(text(wordCell(Words), 3), QByteArray("3"));
    QCOMPARE(text(wordCell(Words), -1), QByteArray("-1"));
    QCOMPARE(text(wordCell(Words, "Other"), -1), QByteArray("Other"));
    // The third argument of cellText() picks the divisor: true takes the first, 25 / 10000 =
    // 0.0025, and false in the next check takes the second, 25 / 10 = 2.5.
    QCOMPARE(text(scaledCell(10000, 10), 25), QByteArray("0.0025"));
    QCOMPARE(cellText({25, {}}, scaledCell(10000, 10), false, true), QByteArray("2,5"));
    // Neither the choice of divisor nor the decimal comma touches an integer cell.
    QCOMPARE(cellText({-25, {}}, integerCell(), true, true), QByteArray("-25"));
}

QTEST_APPLESS_MAIN(TestReportCells)
#include "tst_reportcells.moc"
