// Every corpus file and every kept crash input of the fuzz targets, through the same bodies as
// the fuzzer runs them. A reader that breaks a promise aborts this program.

#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace zcv::fuzz;

// Two checks guard the set of targets, and a data-driven test then feeds each stored input to its
// target. replay_data() makes one row per file, holding the target's index in fuzzTargets() and
// the file's path, and replay() reads that file and calls the target. The targets return nothing,
// so a row passes when the file opens and the call comes back.
class TestFuzzReplay : public QObject
{
    Q_OBJECT
private slots:
    void everyTargetIsBuiltAndFuzzed();
    void everyTargetHasSeeds();
    void replay_data();
    void replay();
};

namespace {

QStringList inputsOf(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    // A folder that does not exist lists as empty, so a target without kept crashes needs no
    // regressions folder.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        paths.append(dir.filePath(name));
    }
    return paths;
}

QString corpusFolder(const char* target)
{
    return QStringLiteral(ZCV_FUZZ_DIR "/corpus/") + QString::fromLatin1(target);
}

QString regressionFolder(const char* target)
{
    return QStringLiteral(ZCV_FUZZ_DIR "/regressions/") + QString::fromLatin1(target);
}

} // namespace

// targets.txt names the fuzzer programs that the build makes and scripts/fuzz.sh runs.
void TestFuzzReplay::everyTargetIsBuiltAndFuzzed()
{
    QFile list(QStringLiteral(ZCV_FUZZ_DIR "/targets.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList listed = QString::fromLatin1(list.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList targets;
    for (const FuzzTarget& t : fuzzTargets()) {
        targets.append(QString::fromLatin1(t.name));
    }
    // The order counts too: targets.txt must list the names one per line, in the order of
    // fuzzTargets().
    QCOMPARE(listed, targets);
}

void TestFuzzReplay::everyTargetHasSeeds()
{
    for (const FuzzTarget& t : fuzzTargets()) {
        QVERIFY2(!inputsOf(corpusFolder(t.name)).isEmpty(), t.name);
    }
}

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    const auto targets = fuzzTargets();
    for (int i = 0; i < int(targets.size()); ++i) {
        for (const QString& folder :
             {corpusFolder(targets[i].name), regressionFolder(targets[i].name)}) {
            for (const QString& path : inputsOf(folder)) {
                const QString row = QDir(QStringLiteral(ZCV_FUZZ_DIR)).relativeFilePath(path);
                QTest::newRow(qPrintable(row)) << i << path;
            }
        }
    }
}

void TestFuzzReplay::replay()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The target gets only a view, so data must live until run returns.
    fuzzTargets()[target].run(data);
}

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
