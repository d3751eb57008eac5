// A site run on the virtual clock: several units at once, each on a fake line of its own, with
// their folders, the retries, the site log, the summary and "no change, no entry".

#include "PartWay.h"
#include "SiteBench.h"

#include "backup/BackupFiles.h"
#include "backup/BackupFolderLock.h"
#include "backup/BackupHistory.h"
#include "site/SiteLog.h"
#include "site/SiteSummary.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDirIterator>

#include <map>

using namespace zcv;
using namespace zcv::test;

namespace {

// Every file below folder with its size and modification time, to show that nothing changed.
QStringList snapshotOf(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.append(QStringLiteral("%1 %2 %3")
                         .arg(info.filePath())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    files.sort();
    return files;
}

QStringList logLines(const QString& root, const QString& column)
{
    QStringList cells;
    for (const SiteLogRow& row : readSiteLog(root)) {
        cells.append(row.value(QStringLiteral("unit")) + QLatin1Char(' ') + row.value(column));
    }
    return cells;
}

} // namespace

class TestSiteRun : public QObject
{
    Q_OBJECT

private slots:
    void unitsRunAtOnceAndFailuresAreTriedAgain()
    {
        SiteBench b;
        BackupFolderLock other(b.folder(QStringLiteral("Locked")));
        QVERIFY(QDir().mkpath(b.folder(QStringLiteral("Locked"))));
        QCOMPARE(other.tryLock(), BackupFolderLock::Attempt::Locked);
        QVERIFY(b.run());

        const UnitReport& fine = b.report(QStringLiteral("Fine"));
        QVERIFY2(fine.succeeded(), qPrintable(fine.outcome->text()));
        QCOMPARE(fine.attempts, 1);
        QCOMPARE(fine.recipes, QStringLiteral("1-3"));
        QCOMPARE(fine.change.kind, BackupChange::Kind::First);
        QVERIFY(QFile::exists(backupFilePath(b.folder(QStringLiteral("Fine")), SystemFileName)));
        QVERIFY(QFile::exists(backupFilePath(b.folder(QStringLiteral("Fine")), RecipeFileName)));

        const UnitReport& silent = b.report(QStringLiteral("Silent"));
        QVERIFY(silent.outcome);
        QVERIFY2(
            silent.outcome->kind() == FailureKind::NoAnswer,
            qPrintable(QStringLiteral("%1 (%2) after %3 attempts")
                           .arg(unitResultText(silent), failureKindName(*silent.outcome->kind()))
                           .arg(silent.attempts)));
        QCOMPARE(silent.attempts, 2);
        const UnitReport& locked = b.report(QStringLiteral("Locked"));
        QCOMPARE(locked.outcome->kind(), FailureKind::InUse);
        QVERIFY2(locked.outcome->text().contains(QStringLiteral("in use")),
                 qPrintable(locked.outcome->text()));
        QCOMPARE(locked.attempts, 2);
        // Neither failed unit left a file behind it.
        QCOMPARE(QDir(b.folder(QStringLiteral("Silent"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{});
        QVERIFY(!b.last->allWell());

        // The log: a row per unit as it ended for good, the header once.
        const QList<SiteLogRow> rows = readSiteLog(b.root.path());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first().keys().size(), 7);
        QCOMPARE(logLines(b.root.path(), QStringLiteral("kind")).mid(0, 1),
                 QStringList{QStringLiteral("Fine ")});
        QVERIFY(logLines(b.root.path(), QStringLiteral("kind"))
                    .contains(QStringLiteral("Silent no-answer")));
        QVERIFY(logLines(b.root.path(), QStringLiteral("attempts"))
                    .contains(QStringLiteral("Locked 2")));

        const QJsonObject summary = QJsonDocument::fromJson(siteSummaryJson(*b.last, 1)).object();
        QCOMPARE(summary.value(QStringLiteral("site")).toString(), QStringLiteral("Plant North"));
        QCOMPARE(summary.value(QStringLiteral("exitStatus")).toInt(), 1);
        const QJsonArray units = summary.value(QStringLiteral("units")).toArray();
        QCOMPARE(units.size(), 3);
        const QJsonObject first = units.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Fine"));
        QCOMPARE(first.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
        QCOMPARE(first.value(QStringLiteral("changes")).toString(), QStringLiteral("first"));
        QCOMPARE(first.value(QStringLiteral("recipes")).toString(), QStringLiteral("1-3"));
        QCOMPARE(units.at(1).toObject().value(QStringLiteral("kind")).toString(),
                 QStringLiteral("no-answer"));
        QCOMPARE(units.at(2).toObject().value(QStringLiteral("attempts")).toInt(), 2);
    }

    // What a unit's name or a failure's text may hold comes back from the log as it went in; a
    // cell that opens like a formula is kept as text.
    void logCellsComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "Mixer 1"
                               << "Mixer 1";
        QTest::newRow("comma") << "Error - no response, retried"
                               << "Error - no response, retried";
        QTest::newRow("quotes") << "the \"old\" one"
                                << "the \"old\" one";
        QTest::newRow("line end") << "two\r\nlines"
                                  << "two\r\nlines";
        QTest::newRow("formula") << "=HYPERLINK(1)"
                                 << "'=HYPERLINK(1)";
        QTest::newRow("a dash") << "-"
                                << "-";
        QTest::newRow("empty") << ""
                               << "";
    }
    void logCellsComeBackAsWritten()
    {
        QFETCH(QString, cell);
        QFETCH(QString, readBack);
        const QByteArray two = csvRow({cell, QStringLiteral("x")}) + csvRow({QStringLiteral("y")});
        const QList<QStringList> rows = readCsvRows(two);
        QCOMPARE(rows,
                 (QList<QStringList>{{readBack, QStringLiteral("x")}, {QStringLiteral("y")}}));
    }

    void theSiteLockKeepsASecondRunOff()
    {
        SiteBench b;
        QLockFile holder(siteLockPath(b.root.path()));
        QVERIFY(holder.tryLock(0));
        SiteRun run(b.site, b.options(SiteTask::Backup), {},
                    [](const SiteUnit&) -> UnitLine { qFatal("a unit started"); });
        const Result<void> started = run.start();
        QVERIFY(!started);
        QCOMPARE(started.kind(), FailureKind::InUse);
        QCOMPARE(started.text(), QStringLiteral("site in use"));
    }

    // What a second backup says of each unit, and what it leaves in the folder.
    void changesAgainstTheCurrentPair_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing changed") << QString() << QStringLiteral("none");
        QTest::newRow("one value") << QStringLiteral("value") << QStringLiteral("1");
        QTest::newRow("a recipe more") << QStringLiteral("recipe") << QStringLiteral("1");
        QTest::newRow("identification") << QStringLiteral("ident") << QStringLiteral("1");
    }
    void changesAgainstTheCurrentPair()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        SiteBench b;
        b.site.units = {b.site.units.first()};
        QVERIFY(b.run());
        const QString folder = b.folder(QStringLiteral("Fine"));
        const QStringList before = snapshotOf(folder);

        zsim::UnitState& unit = b.rig(QStringLiteral("Fine")).peer->unit().state();
        if (change == QLatin1String("value")) {
            unit.recipes[1][unit.recipes[1].firstKey()] = "77";
        } else if (change == QLatin1String("recipe")) {
            unit.recipes.append(unit.recipes.first());
        } else if (change == QLatin1String("ident")) {
            unit.ident += " B";
        }
        QVERIFY(b.run());
        const UnitReport& report = b.report(QStringLiteral("Fine"));
        QVERIFY2(report.succeeded(), qPrintable(report.outcome->text()));
        QCOMPARE(unitChangesText(report, SiteTask::Backup), expected);
        const QList<HistoryEntry> history = readHistory(folder);
        if (change.isEmpty()) {
            // No entry, no new file: the folder is as the first run left it.
            QCOMPARE(snapshotOf(folder), before);
            QVERIFY(history.isEmpty());
        } else {
            QCOMPARE(history.size(), 1);
            QCOMPARE(history.first().kind, HistoryKind::Replaced);
        }
        QCOMPARE(logLines(b.root.path(), QStringLiteral("changes")),
                 (QStringList{QStringLiteral("Fine first"), QStringLiteral("Fine ") + expected}));
    }

    void aCompareCountsEachUnitsDifferences()
    {
        SiteBench b;
        b.site.units = {b.site.units.first()};
        QVERIFY(b.run());
        zsim::UnitState& unit = b.rig(QStringLiteral("Fine")).peer->unit().state();
        unit.recipes[0][unit.recipes[0].firstKey()] = "77";
        const QStringList before = snapshotOf(b.root.path());
        QVERIFY(b.run(SiteTask::Compare));
        const UnitReport& report = b.report(QStringLiteral("Fine"));
        QVERIFY(report.comparison);
        QCOMPARE(report.comparison->differences(), 1);
        QVERIFY(!b.last->allWell());
        // A compare writes nothing, not even the log.
        QCOMPARE(snapshotOf(b.root.path()), before);
    }

    void cancelStopsEveryUnitAndKeepsEachFolderWhole()
    {
        SiteBench b;
        b.site.units.removeAt(1); // a silent unit may have failed before the Cancel
        SiteRunOptions options = b.options(SiteTask::Backup);
        options.fast = false;
        SiteRun run(b.site, options, {}, b.lineFor());
        QSignalSpy finished(&run, &SiteRun::finished);
        // Cancel once both units have heard a few commands.
        PartWay partWay(2, &run, [&run] { run.cancel(); });
        for (const QString unit : {"Fine", "Locked"}) {
            UnitRig& rig = b.rig(unit);
            rig.clock.setPumpHook(
                partWay.hook([&rig] { return rig.peer->unit().linesHeard().size() > 5; }));
        }
        QVERIFY(run.start());
        QVERIFY(run.isFinished() || finished.wait(60000));
        QVERIFY(partWay.pressed());
        for (const UnitReport& report : run.reports()) {
            QCOMPARE(report.outcome->kind(), FailureKind::Cancelled);
            QCOMPARE(report.attempts, 1);
            // No new file beside a pair: what was read went into an entry of its own.
            const QStringList names = QDir(report.folder).entryList(QDir::Files | QDir::Hidden);
            QVERIFY2(names.filter(QStringLiteral(".new")).isEmpty(), qPrintable(names.join(' ')));
        }
        QCOMPARE(readSiteLog(b.root.path()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSiteRun)
#include "tst_siterun.moc"
