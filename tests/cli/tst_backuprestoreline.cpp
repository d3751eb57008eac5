// zcv backup and zcv restore in real time through real serial ports: a recipe saved from one
// zcv-sim unit lands unchanged in a second one. About half a minute, so one case only.

#include "SimProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// zcv with the arguments; its exit code, or -1 when it did not end in time.
int runZcv(const QStringList& arguments, QByteArray* output)
{
    QProcess zcv;
    zcv.setProcessChannelMode(QProcess::MergedChannels);
    zcv.start(QStringLiteral(ZCV_PATH), arguments);
    zcv.closeWriteChannel();
    const bool ended = zcv.waitForFinished(60000);
    *output = zcv.readAll();
    return ended && zcv.exitStatus() == QProcess::NormalExit ? zcv.exitCode() : -1;
}

QJsonObject recipesIn(const QString& stateFile)
{
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object().value("recipes").toObject();
}

} // namespace

class TestBackupRestoreLine : public QObject
{
    Q_OBJECT
private slots:
    void recipeTravelsFromOneUnitToAnother();
};

void TestBackupRestoreLine::recipeTravelsFromOneUnitToAnother()
{
    QTemporaryDir dir;
    const QString sourceState = dir.filePath("source.json");
    const QString targetState = dir.filePath("target.json");
    SimProcess source({"--recipes", "1", "--state", sourceState});
    SimProcess target({"--recipes", "0", "--state", targetState});
    QVERIFY2(source.start(), qPrintable(source.error()));
    QVERIFY2(target.start(), qPrintable(target.error()));

    QByteArray out;
    QCOMPARE(runZcv({"backup", "--port", source.devicePath(), "--dir", dir.path(), "--recipes-only",
                     "--limit", "1"},
                    &out),
             0);
    QVERIFY2(out.endsWith("Recipe 1\nFinished\n"), out.constData());
    QVERIFY(QFile::exists(dir.filePath("Recipes.ZC5")));

    QCOMPARE(
        runZcv({"restore", "--port", target.devicePath(), "--dir", dir.path(), "--recipes-only"},
               &out),
        0);
    QVERIFY2(out.endsWith("Restoring Recipe 1\nFinished\n"), out.constData());

    source.stop();
    target.stop();
    const QJsonObject saved = recipesIn(sourceState);
    QVERIFY(!saved.isEmpty());
    QCOMPARE(recipesIn(targetState), saved);
}

QTEST_GUILESS_MAIN(TestBackupRestoreLine)
#include "tst_backuprestoreline.moc"
