// zcv-sim's settings file is saved beside the line: a disk that takes its time holds up no
// reply, and what was handed over last is on disk once the simulator ends.

#include "StateSaver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace zsim;

namespace {

// A disk that takes each file only when the test lets it.
class SlowDisk
{
public:
    StateSaver::Writer writer()
    {
        return [this](const QString& path, const QByteArray& json, QString* error) {
            std::unique_lock lock(mutex_);
            ++started_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            written_.append(json);
            return StateSaver::writeWhole(path, json, error);
        };
    }
    void waitUntilWriting(int files)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ >= files; });
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    QList<QByteArray> written()
    {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool open_ = false;
    QList<QByteArray> written_;
};

} // namespace

class TestStateSaver : public QObject
{
    Q_OBJECT
private slots:
    void savesWithoutWaitingForTheDisk();
    void cannotSaveSaysSo();
};

void TestStateSaver::savesWithoutWaitingForTheDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.json");
    SlowDisk disk;
    {
        StateSaver saver(path, disk.writer());
        saver.save("first");
        disk.waitUntilWriting(1);
        // The disk holds the first file; the line hands over two more and goes on at once.
        saver.save("second");
        saver.save("third");
        disk.open();
    }
    // The first file, then only the newest of those handed over meanwhile.
    QCOMPARE(disk.written(), QList<QByteArray>({"first", "third"}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("third"));
}

void TestStateSaver::cannotSaveSaysSo()
{
    QString error;
    QVERIFY(!StateSaver::writeWhole(QStringLiteral("/nonexistent-folder/unit.json"), "{}", &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestStateSaver)
#include "tst_statesaver.moc"
