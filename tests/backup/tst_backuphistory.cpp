// The history of earlier backups: entry names, entry.ini, and how entries are listed.

#include "WhyNot.h"

#include "backup/BackupHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

class TestBackupHistory : public QObject
{
    Q_OBJECT

private slots:
    void unitFromHeader_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("unit");
        // The single blanks inside the name must survive, while the run of blanks before the date
        // ends it.
        QTest::newRow("blank at a zone start") << QByteArray("Zelto-Control V 5.10        "
                                                             "12/15/26      2:03:53 PM")
                                               << "Zelto-Control V 5.10";
        QTest::newRow("fills its zone") << QByteArray("Zelto-Control               16.12.2026    "
                                                      "16:05:06")
                                        << "Zelto-Control";
        // Without a date there is nothing to cut off, so the whole line is the unit.
        QTest::newRow("no date") << QByteArray("ZC4 0003") << "ZC4 0003";
    }
    void unitFromHeader()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, unit);
        QCOMPARE(unitOfHeaderLine(line), unit);
    }

    void recipeRanges()
    {
        // The input is unsorted and holds 3 twice: sorted and without the repeat it is 1, 2, 3, 7,
        // which gives one run and one single number.
        QCOMPARE(recipeRangesText({7, 2, 1, 3, 3}), QStringLiteral("1-3,7"));
        QCOMPARE(recipeRangesText({5}), QStringLiteral("5"));
        QCOMPARE(recipeRangesText({}), QString());
    }

    void entriesNamedByTimeListedNewestFirst()
    {
        QTemporaryDir dir;
        const QDateTime early(QDate(2026, 12, 1), QTime(8, 5, 9));
        const QDateTime late(QDate(2026, 12, 2), QTime(9, 0, 0));
        QStringList paths;
        // The same early time comes twice, so the second folder meets a name that is already
        // taken.
        for (const QDateTime& t : {early, early, late}) {
            const Result<QString> made = createEntryFolder(dir.path(), t);
            QVERIFY2(made, qPrintable(whyNot(made)));
            paths << *made;
            HistoryEntry e{*made, HistoryKind::Incomplete, t, "Zelto-Control V 5.10",
                           "1-3", {"Recipes.ZC5"}};
            QVERIFY(writeEntryFile(e));
        }
        // The time is written with dots because a colon cannot stand in a Windows file name.
        QCOMPARE(QFileInfo(paths[0]).fileName(), QStringLiteral("2026-12-01 08.05.09"));
        QCOMPARE(QFileInfo(paths[1]).fileName(), QStringLiteral("2026-12-01 08.05.09 (2)"));

        const QList<HistoryEntry> listed = readHistory(dir.path());
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed[0].path, paths[2]);
        // Of two entries with the same time, the one numbered (2) is listed first, so it counts as
        // the newer.
        QCOMPARE(listed[1].path, paths[1]);
        QCOMPARE(listed[2].path, paths[0]);
        QCOMPARE(listed[2].time, early);
        QCOMPARE(listed[2].unit, QStringLiteral("Zelto-Control V 5.10"));
        QCOMPARE(listed[2].recipes, QStringLiteral("1-3"));
        QCOMPARE(listed[2].files, QStringList{"Recipes.ZC5"});

        // An entry's own history is its backup folder's.
        QCOMPARE(historyOwner(paths[0]), QDir::cleanPath(dir.path()));
        QVERIFY(isHistoryEntry(paths[0]));
        QVERIFY(!isHistoryEntry(dir.path()));
    }

    void entryFileAsWritten()
    {
        QTemporaryDir dir;
        HistoryEntry e{dir.path(),
                       HistoryKind::BeforeRestore,
                       QDateTime(QDate(2026, 12, 16), QTime(14, 3, 7)),
                       "Zelto-Control V 5.10",
                       "1-3,7",
                       {"System.ZC5", "Recipes.ZC5"}};
        QVERIFY(writeEntryFile(e));
        QFile f(dir.filePath("entry.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so the CRLF line ends are compared too. Time keeps
        // its colons here, unlike the folder name, and the files stay in the order given.
        QCOMPARE(f.readAll(), QByteArray("[Entry]\r\nKind=before restore\r\n"
                                         "Time=2026-12-16 14:03:07\r\nUnit=Zelto-Control V 5.10\r\n"
                                         "Recipes=1-3,7\r\nFiles=System.ZC5,Recipes.ZC5\r\n"));
    }

    void describesBackupFiles()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("Recipes.ZC5"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The recipe numbers are the first fields of the lines after the @ line: 1, 2 and 4, hence
        // "1-2,4". There is no System.ZC5, so the list of files names Recipes.ZC5 alone.
        f.write("Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\nlabels\t\r\n@\r\n"
                "1\t5\t6\r\n2\t5\t6\r\n4\t5\t6\r\n");
        f.close();
        const HistoryEntry e = describeBackupFiles(dir.path());
        QCOMPARE(e.unit, QStringLiteral("Zelto-Control V 5.10"));
        QCOMPARE(e.recipes, QStringLiteral("1-2,4"));
        QCOMPARE(e.files, QStringList{"Recipes.ZC5"});
    }
};

QTEST_GUILESS_MAIN(TestBackupHistory)
#include "tst_backuphistory.moc"
