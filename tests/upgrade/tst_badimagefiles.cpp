// Damaged and oversized firmware image files: the upgrade stops with its message before the
// controller is touched, closes the file, and takes bounded time and memory.

#include "BadInputFiles.h"
#include "ImageFiles.h"
#include "TestBench.h"

#include "upgrade/FirmwareImage.h"
#include "upgrade/UpgradeJob.h"

#include <QElapsedTimer>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

const QString NotRecognised = QStringLiteral("ERROR: Binary file not recognised as valid");
const QByteArray Version = "Zelto-Control V 5.12";
constexpr qint64 MaxImageBytes = 16 * 1024 * 1024;

// A file of size bytes: the pair-swapped signature and version near the start when signed,
// then fill.
void writeImageFile(const QString& path, qint64 size, bool signedImage, char fill = '\x5A')
{
    const QByteArray head =
        signedImage ? pairSwapped(workingImage(64, Version)) : QByteArray(64, fill);
    writeLargeFile(path, head, size - head.size(), fill);
}

} // namespace

class TestBadImageFiles : public QObject
{
    Q_OBJECT
private slots:
    void notRecognised_data();
    void notRecognised();
    void sizeBound();
};

void TestBadImageFiles::notRecognised_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the file, unless large is set
    QTest::addColumn<qint64>("large");     // size of a large signed file
    QTest::newRow("empty") << QByteArray("") << qint64(0);
    QTest::newRow("binary garbage") << binaryGarbage(64 * 1024, true) << qint64(0);
    QTest::newRow("signature too early")
        << pairSwapped("Zelto-Control V 5\0" + QByteArray(64, 1)) << qint64(0);
    QTest::newRow("version without end")
        << pairSwapped(QByteArray(16, 1) + Version + QByteArray(1 << 20, 'v')) << qint64(0);
    QTest::newRow("100 MB") << QByteArray() << qint64(100 * 1000 * 1000);
    QTest::newRow("one byte over the bound") << QByteArray() << MaxImageBytes + 1;
}

void TestBadImageFiles::notRecognised()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, large);
    ImageFiles files;
    const QString path = files.path(QStringLiteral("upgrade.bin"));
    if (large > 0) {
        writeImageFile(path, large, true);
    } else {
        QVERIFY(!files.writeRaw(QStringLiteral("upgrade.bin"), bytes).isEmpty());
    }
    TestBench bench;
    bench.prompts.openAnswers.append(path);
    const qsizetype descriptors = openDescriptors();
    const qint64 memory = peakMemoryMiB();
    QElapsedTimer timer;
    timer.start();

    QVERIFY(!runUpgrade(bench.context).succeeded());

    QCOMPARE(bench.status.text(), NotRecognised);
    QCOMPARE(bench.port.takeWritten(), QByteArray());
    QCOMPARE(openDescriptors(), descriptors);
    // An oversized file is refused by its size, without being read.
    QVERIFY2(timer.elapsed() < 10'000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(peakMemoryMiB() - memory < 32, qPrintable(QString::number(peakMemoryMiB() - memory)));
}

// The largest image the loader takes is 16 MiB: room for every record number of five digits.
void TestBadImageFiles::sizeBound()
{
    ImageFiles files;
    const QString path = files.path(QStringLiteral("largest.bin"));
    writeImageFile(path, MaxImageBytes, true);
    const auto image = loadFirmwareImage(path);
    QVERIFY(image);
    QCOMPARE(image->bytes.size(), MaxImageBytes);
    QCOMPARE(image->versionText(), Version);
    QVERIFY(image->recordCount() > 99999);
}

QTEST_GUILESS_MAIN(TestBadImageFiles)
#include "tst_badimagefiles.moc"
