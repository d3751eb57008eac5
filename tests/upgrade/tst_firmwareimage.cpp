// The firmware image file: the file choice, the read and pair swap, the signature search, the
// version text and the 128-byte records.

#include "ImageFiles.h"

#include "link/ControllerCommands.h"
#include "upgrade/FirmwareImage.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// The two spellings of the signature that the loader accepts, both 15 bytes long. The lengths in
// the rows below build on that.
const QByteArray Hyphenated = "Zelto-Control V";
const QByteArray Blank = "Zelto Control V";

// `before` filler bytes, then text, then more filler up to `length` (never 00 or a letter).
QByteArray imageWith(qsizetype length, qsizetype before, const QByteArray& text)
{
    QByteArray bytes(length, '\x55');
    // Overwrites as many bytes as text has, so the length stays. Text that runs past the end makes
    // the array grow, and left() cuts it back to length.
    bytes.replace(before, text.size(), text);
    return bytes.left(length);
}

} // namespace

// The tests of the loader write real files through ImageFiles, which swaps the pairs, so the rows
// can give the image in its working order. The tests of records and commands need no file.
class TestFirmwareImage : public QObject
{
    Q_OBJECT
private slots:
    void fileChoice();
    void recognition_data();
    void recognition();
    void fileIsSwappedPairwise_data();
    void fileIsSwappedPairwise();
    void versionText_data();
    void versionText();
    void records_data();
    void records();
    void recordNumbers_data();
    void recordNumbers();
    void missingFileIsNotRecognised();
};

void TestFirmwareImage::fileChoice()
{
    const FileChoice choice = firmwareFileChoice();
    QCOMPARE(choice.initialName, QString());
    QCOMPARE(choice.filterDescription, QStringLiteral("Software upgrades (*.bin)"));
    QCOMPARE(choice.filterPattern, QStringLiteral("*.bin"));
    QVERIFY(choice.mustExist);
}

void TestFirmwareImage::recognition_data()
{
    // The working image (the file has its pairs swapped) and the 1-based signature position,
    // 0 when the file is refused.
    QTest::addColumn<QByteArray>("working");
    // Counted from 1, while imageWith counts from 0: text placed after 12 filler bytes is expected
    // at 13.
    QTest::addColumn<qsizetype>("position");

    const QByteArray v = Hyphenated + " 6.02" + '\0';
    QTest::newRow("empty file") << QByteArray() << qsizetype(0);
    QTest::newRow("26 bytes, signature at 12") << imageWith(26, 11, Hyphenated) << qsizetype(0);
    // Together with the next row this fixes the first position that counts: a signature at 12 is
    // passed over, one at 13 is taken.
    QTest::newRow("signature at 12") << imageWith(300, 11, v) << qsizetype(0);
    QTest::newRow("signature at 13") << imageWith(300, 12, v) << qsizetype(13);
    // The shortest image accepted here: 12 bytes before the signature, 15 of signature and one 00
    // make 28.
    QTest::newRow("28 bytes, signature at 13 and 00")
        << imageWith(28, 12, Hyphenated + '\0') << qsizetype(13);
    QTest::newRow("27 bytes, signature at 13 with no 00 to end the version")
        << imageWith(27, 12, Hyphenated) << qsizetype(0);
    QTest::newRow("no 00 anywhere after the signature")
        << imageWith(300, 40, Hyphenated + " 6.02") << qsizetype(0);
    QTest::newRow("blank form only") << imageWith(300, 19, Blank + " 6.02" + '\0') << qsizetype(20);
    // The hyphenated form wins even though the blank one comes first in the image.
    QTest::newRow("blank at 20, hyphenated at 500")
        << imageWith(600, 19, Blank + '\0').replace(499, v.size(), v) << qsizetype(500);
    // A hyphenated signature that is too early must not end the search; the blank form is still
    // tried.
    QTest::newRow("hyphenated at 12 does not count, blank at 40 does")
        << imageWith(300, 11, v).replace(39, Blank.size() + 1, Blank + '\0') << qsizetype(40);
    QTest::newRow("case matters") << imageWith(300, 20, QByteArray("Zelto-control V 6") + '\0')
                                  << qsizetype(0);
    // The last byte of an odd file has no partner and stays where it is, both when the file is
    // written and when it is read.
    QTest::newRow("odd length 257") << imageWith(257, 100, v) << qsizetype(101);
}

void TestFirmwareImage::recognition()
{
    QFETCH(QByteArray, working);
    QFETCH(qsizetype, position);

    ImageFiles files;
    const std::optional<FirmwareImage> image =
        loadFirmwareImage(files.write(QStringLiteral("image.bin"), working));
    // A refused file gives no image at all, so there is nothing further to compare.
    if (position == 0) {
        QVERIFY(!image);
        return;
    }
    QVERIFY(image);
    QCOMPARE(image->signaturePosition, position);
    // write() swapped the pairs and the loader swapped them back, so the bytes must equal the
    // row's again.
    QCOMPARE(image->bytes, working);
}

void TestFirmwareImage::fileIsSwappedPairwise_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("working");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte") << QByteArray("A") << QByteArray("A");
    QTest::newRow("two") << QByteArray("AB") << QByteArray("BA");
    QTest::newRow("odd: last byte stays") << QByteArray("ABCDE") << QByteArray("BADCE");
    QTest::newRow("even") << QByteArray("ABCDEF") << QByteArray("BADCFE");
    // The length is given because the first byte is 00, which would otherwise end the literal and
    // leave an empty array.
    QTest::newRow("00 and FF move too")
        << QByteArray("\x00\xFF\x01\x02", 4) << QByteArray("\xFF\x00\x02\x01", 4);
}

void TestFirmwareImage::fileIsSwappedPairwise()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, working);

    QByteArray bytes = file;
    // Works in place, hence the copy above.
    pairSwap(bytes);
    QCOMPARE(bytes, working);

    // The same swap on a whole file that is read: the signature is found in swapped order.
    const QByteArray head = imageWith(40, 12, Hyphenated + '\0');
    ImageFiles files;
    // The head makes the file recognisable whatever the row holds, even nothing. Its length of 40
    // is even; an odd one would shift the pairs of the row's bytes by one, and they would no
    // longer match working.
    const QString path = files.writeRaw(QStringLiteral("f.bin"), pairSwapped(head) + file);
    const std::optional<FirmwareImage> image = loadFirmwareImage(path);
    QVERIFY(image);
    QCOMPARE(image->bytes, head + working);
}

void TestFirmwareImage::versionText_data()
{
    QTest::addColumn<QByteArray>("working");
    QTest::addColumn<QByteArray>("version");

    QTest::newRow("signature and number")
        << imageWith(200, 30, Hyphenated + " 6.02" + '\0' + "after") << Hyphenated + " 6.02";
    // The first 00 ends the version, so the number behind it does not belong to the text.
    QTest::newRow("00 right after the signature")
        << imageWith(200, 30, Hyphenated + '\0' + " 6.02") << Hyphenated;
    QTest::newRow("blank form") << imageWith(200, 30, Blank + " V7.1" + '\0') << Blank + " V7.1";
    // The version is raw bytes: values that are not printable are neither dropped nor replaced.
    QTest::newRow("bytes of any value up to the 00")
        << imageWith(200, 30, Hyphenated + "\x01\xFE\x7F" + '\0') << Hyphenated + "\x01\xFE\x7F";
}

void TestFirmwareImage::versionText()
{
    QFETCH(QByteArray, working);
    QFETCH(QByteArray, version);

    ImageFiles files;
    const std::optional<FirmwareImage> image =
        loadFirmwareImage(files.write(QStringLiteral("v.bin"), working));
    QVERIFY(image);
    QCOMPARE(image->versionText(), version);
}

void TestFirmwareImage::records_data()
{
    QTest::addColumn<qsizetype>("length");
    // The length divided by 128, rounded up: 300 bytes give two full records and a third with the
    // remaining 44.
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<qsizetype>("lastImageBytes"); // image bytes in the last record

    QTest::newRow("128") << qsizetype(128) << qsizetype(1) << qsizetype(128);
    QTest::newRow("256") << qsizetype(256) << qsizetype(2) << qsizetype(128);
    QTest::newRow("257") << qsizetype(257) << qsizetype(3) << qsizetype(1);
    QTest::newRow("300") << qsizetype(300) << qsizetype(3) << qsizetype(44);
    QTest::newRow("383") << qsizetype(383) << qsizetype(3) << qsizetype(127);
    QTest::newRow("64 KiB") << qsizetype(65536) << qsizetype(512) << qsizetype(128);
}

void TestFirmwareImage::records()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, count);
    QFETCH(qsizetype, lastImageBytes);

    // Filled by hand without a signature, since the records depend on the bytes alone.
    FirmwareImage image;
    image.bytes.resize(length);
    for (qsizetype i = 0; i < length; ++i) {
        // A period of 251 does not fit the step of 128, so neighbouring records differ and one cut
        // at the wrong offset would show.
        image.bytes[i] = char(i % 251);
    }
    QCOMPARE(image.recordCount(), count);
    // Stops before the last record, which may be padded and is checked on its own below.
    for (qsizetype k = 0; k + 1 < count; ++k) {
        QCOMPARE(image.record(k), image.bytes.mid(128 * k, 128));
    }
    const QByteArray last = image.record(count - 1);
    QCOMPARE(last.size(), 128);
    QCOMPARE(last.left(lastImageBytes), image.bytes.right(lastImageBytes));
    // The rest is filled with 7F: for 300 bytes that is 84 of them after the 44 image bytes. When
    // the last record is full, both sides are empty.
    QCOMPARE(last.mid(lastImageBytes), QByteArray(128 - lastImageBytes, '\x7F'));
}

void TestFirmwareImage::recordNumbers_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("head");

    QTest::newRow("first") << 0 << QByteArray("Pw00000,");
    QTest::newRow("second") << 1 << QByteArray("Pw00001,");
    QTest::newRow("five digits") << 99999 << QByteArray("Pw99999,");
    // Five digits are the least, not the most. From 100000 on the head grows from 8 bytes to 9 and
    // no digit is cut off.
    QTest::newRow("six digits, all written") << 100000 << QByteArray("Pw100000,");
}

void TestFirmwareImage::recordNumbers()
{
    QFETCH(int, k);
    QFETCH(QByteArray, head);

    // 02 is also a framing byte, yet the command must carry the record unchanged, with nothing
    // escaped at this level.
    const QByteArray record(128, '\x02');
    const QByteArray command = commands::flashWriteRecord(k, record);
    QCOMPARE(command, head + record);
}

void TestFirmwareImage::missingFileIsNotRecognised()
{
    ImageFiles files;
    QVERIFY(!loadFirmwareImage(files.path(QStringLiteral("missing.bin"))));
    // An empty name gives the path of the temporary folder, which must be refused like a missing
    // file.
    QVERIFY(!loadFirmwareImage(files.path(QString()))); // the folder itself
}

QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
