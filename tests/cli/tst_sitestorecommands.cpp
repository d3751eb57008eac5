// zcv site backup with Store=git against zcv-sim units in real time, pushing to git daemon: a
// first run, an unchanged one, a changed unit, a night with the server down and the next with it
// up; two sites on one repository; no git at all; and the site files that are refused before
// anything starts.

#include "GitDaemon.h"
#include "GitRepository.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// A site of zcv-sim units with a store, its site file and its root.
struct StoreSite
{
    // Only creates the simulators; nothing runs and no site file exists until start().
    StoreSite(QString siteName, const QList<QStringList>& simOptions) : name(std::move(siteName))
    {
        for (const QStringList& options : simOptions) {
            sims.push_back(std::make_unique<SimProcess>(options));
        }
    }

    bool start()
    {
        for (auto& sim : sims) {
            if (!sim->start()) {
                qWarning("%s", qPrintable(sim->error()));
                return false;
            }
        }
        // Written last, because each unit's Port line takes the device path of its running
        // simulator.
        writeSiteFile();
        return true;
    }

    // Starts unit n (from 1) again as another unit, on a new device.
    bool swapUnit(int n, const QStringList& options)
    {
        // Units count from 1 and the vector from 0, so unit 2 is sims.at(1); at() throws for a
        // number outside the site.
        SimProcess& sim = *sims.at(n - 1);
        sim.stop();
        sim.setOptions(options);
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.error()));
            return false;
        }
        // The new simulator sits on another device, so without this the next run would still look
        // for the unit at its old Port.
        writeSiteFile();
        return true;
    }

    // Writes the whole file anew from the present name, remote and device paths. It gives no
    // Branch, so the branch follows from the site's name: "Test Plant" is kept on test-plant.
    void writeSiteFile()
    {
        // The two-argument arg() fills both places in one pass, so a percent sign and digit within
        // the name or the remote is not taken for a place to fill.
        QString text = QStringLiteral("[Site]\nName=%1\nFolder=Backups\nRetries=0\nStore=git\n"
                                      "Remote=%2\n")
                           .arg(name, remote);
        for (size_t i = 0; i < sims.size(); ++i) {
            text += QStringLiteral("\n[Mixer %1]\nPort=%2\n").arg(i + 1).arg(sims[i]->devicePath());
        }
        writeFile(siteFile(), text.toUtf8());
    }

    QString siteFile() const { return dir.filePath(QStringLiteral("site.ini")); }
    QString root() const { return dir.filePath(QStringLiteral("Backups")); }
    QString gitDir() const { return dir.filePath(QStringLiteral("Backups/.git")); }
    QString file(const QString& path) const { return QDir(root()).filePath(path); }

    QString name;
    // Starts empty and is read each time the site file is written, so a test must set it before
    // start().
    QString remote;
    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it: the simulators are gone by the time
    // the folder is removed.
    std::vector<std::unique_ptr<SimProcess>> sims;
};

// Empty parts are dropped, so the newline at the end adds no element: at(0) is the table's
// heading, at(n) is unit n and last() is the store's row after a backup.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The cells of a table's line, split where two blanks or more stand.
QStringList cells(const QString& line)
{
    // A single blank stays within its cell: "Mixer 1   ok   1-2" gives "Mixer 1", "ok" and "1-2",
    // and a failure's sentence remains one cell.
    return line.split(QRegularExpression(QStringLiteral(" {2,}")));
}

// USER ends up in the commit's author address, so it is fixed here to have a known value to
// compare; LC_ALL=C keeps messages untranslated.
RunOptions asTechnician()
{
    RunOptions options;
    options.environment.insert(QStringLiteral("USER"), QStringLiteral("tech"));
    options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return options;
}

} // namespace

// Each case builds its own site, folders and server, so no case relies on another. Results are
// taken from several sides, namely the printed table, the JSON file, the log and git's own answers
// about the local and the served repository, so that a run cannot merely claim a commit or a push.
class TestSiteStoreCommands : public QObject
{
    Q_OBJECT

private slots:
    // A skip here keeps QTest from running the class's test functions at all.
    void initTestCase()
    {
        if (gitProgram().isEmpty()) {
            QSKIP("git is not installed (scripts/common.sh installs it)");
        }
    }

    // The nights of a site on a real server (tst_sitestore runs them on a bare repository).
    void nightsAgainstAServer()
    {
        // The five runs build on one another and cannot be reordered: the branch holds one commit
        // after the first and second run, two after the third, and three after the fourth, the
        // last of which reaches the server only with the fifth.
        GitDaemon server;
        QVERIFY(server.addRepository("plants"));
        QVERIFY2(server.start(), qPrintable(server.error()));
        StoreSite site(QStringLiteral("Test Plant"), {{"--recipes", "2"}, {"--recipes", "3"}});
        site.remote = server.url("plants");
        QVERIFY(site.start());
        const QString repository = server.repository("plants");
        const QString json = site.dir.filePath("last-run.json");
        const QStringList backup{"site", "backup", site.siteFile(), "--fast", "--json", json};

        // The first night: one commit, each pair byte for byte, the author by default.
        Run first = runZcv(backup, asTechnician());
        QCOMPARE(first.exitCode, 0);
        // In the store's row the CHANGES column holds the short commit id instead of a count, and
        // RECIPES is always a dash here.
        QVERIFY2(lines(first.out).last().contains(
                     QRegularExpression("^\\(store\\) +ok +- +[0-9a-f]{7} +0:\\d\\d$")),
                 qPrintable(first.out));
        QCOMPARE(commitSubjects(repository, "test-plant"),
                 QStringList{"Test Plant: Mixer 1 (first backup), Mixer 2 (first backup)"});
        const QStringList pairs{"Mixer 1/Recipes.ZC5", "Mixer 1/System.ZC5", "Mixer 2/Recipes.ZC5",
                                "Mixer 2/System.ZC5"};
        // Git derives a blob's id from its bytes, so equal ids prove equal contents; a conversion
        // of the files' line ends on the way into the repository would show up here.
        for (const QString& path : pairs) {
            QCOMPARE(objectOf(repository, "test-plant:" + path), blobOfFile(site.file(path)));
        }
        QCOMPARE(gitOn(repository, {"log", "-1", "--format=%an <%ae>", "test-plant"}).out,
                 "zcv site <tech@" + QSysInfo::machineHostName() + ">\n");

        // An unchanged night adds nothing.
        Run second = runZcv(backup);
        QCOMPARE(second.exitCode, 0);
        // The first four cells only, as the fifth is the time the run took.
        QVERIFY2(cells(lines(second.out).last()).mid(0, 4) ==
                     (QStringList{"(store)", "ok", "-", "none"}),
                 qPrintable(second.out));
        QCOMPARE(commitSubjects(repository, "test-plant").size(), 1);

        // A changed unit: one commit, named with its count from the table.
        QVERIFY(site.swapUnit(2, {"--recipes", "4"}));
        Run third = runZcv(backup);
        QCOMPARE(third.exitCode, 0);
        // The count is taken from the table instead of being written down here, so the test does
        // not depend on how many values differ between the simulator's three and four recipes.
        // What matters is that table and commit subject agree.
        const QString count = cells(lines(third.out).at(2)).at(3);
        QCOMPARE(cells(lines(third.out).at(1)).at(3), QStringLiteral("none"));
        // One change is singular, other counts take an "s": "(1 change)" but "(5 changes)".
        QCOMPARE(commitSubjects(repository, "test-plant").first(),
                 QStringLiteral("Test Plant: Mixer 2 (%1 change%2)")
                     .arg(count, count == QLatin1String("1") ? "" : "s"));

        // The server down: the commit stays here, the run fails with git's reason.
        server.stop();
        // Gives this night something to commit; with unchanged units there would be no new commit
        // for the failed push to hold back.
        QVERIFY(site.swapUnit(1, {"--recipes", "3"}));
        Run fourth = runZcv(backup);
        QCOMPARE(fourth.exitCode, 1);
        // Kept for the fifth run, where the subject of this night's commit is first seen on the
        // server.
        const QString count1 = cells(lines(fourth.out).at(1)).at(3);
        const QStringList storeRow = cells(lines(fourth.out).last());
        QCOMPARE(storeRow.first(), QStringLiteral("(store)"));
        QVERIFY2(storeRow.at(1).startsWith("push failed: fatal: "), qPrintable(fourth.out));
        // Asked of the local repository: the first night, the change to Mixer 2 and now the change
        // to Mixer 1.
        QCOMPARE(commitSubjects(site.gitDir(), "test-plant").size(), 3);
        const QJsonObject store =
            QJsonDocument::fromJson(readFile(json)).object().value("store").toObject();
        QCOMPARE(store.value("pushed"), QJsonValue(false));
        // The JSON file carries the full id of the branch's tip, where the table shows a short
        // one.
        QCOMPARE(store.value("commit").toString(), objectOf(site.gitDir(), "test-plant"));
        QCOMPARE(store.value("reason").toString(), storeRow.at(1));
        const QByteArray log = readFile(site.file("site-log.csv"));
        // The log also holds rows from the earlier nights, so the search runs from the end to find
        // this run's store row.
        const QByteArray storeLogRow = log.mid(log.lastIndexOf(",(store),"));
        // Git words the reason, and a CSV field is quoted when its text contains a comma or a
        // quote, so both forms are accepted.
        QVERIFY2(storeLogRow.startsWith(",(store),push failed: fatal: ") ||
                     storeLogRow.startsWith(",(store),\"push failed: fatal: "),
                 log.constData());
        QVERIFY2(storeLogRow.contains(",store,"), log.constData());

        // The server up again, no change: the night's commit arrives.
        QVERIFY2(server.start(), qPrintable(server.error()));
        // With the units unchanged this run makes no commit of its own, yet it must still push the
        // one left behind; equal tips on both sides show that the server has caught up.
        Run fifth = runZcv(backup);
        QCOMPARE(fifth.exitCode, 0);
        QCOMPARE(objectOf(repository, "test-plant"), objectOf(site.gitDir(), "test-plant"));
        QCOMPARE(commitSubjects(repository, "test-plant").first(),
                 QStringLiteral("Test Plant: Mixer 1 (%1 change%2)")
                     .arg(count1, count1 == QLatin1String("1") ? "" : "s"));

        // The history names each unit's last commit, and not the store's log rows.
        Run history = runZcv({"site", "history", site.siteFile()});
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = lines(history.out);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(cells(rows[0]),
                 (QStringList{"UNIT", "BACKUP", "LAST RUN", "RESULT", "COMMIT", "COMMITTED"}));
        // Limiting the log to the unit's folder matters for Mixer 2: its last commit is the third
        // night's, while the branch's tip is the fourth night's and belongs to Mixer 1.
        const QString shortOf =
            gitOn(site.gitDir(), {"log", "-1", "--format=%h", "test-plant", "--", "Mixer 2"})
                .out.trimmed();
        QCOMPARE(cells(rows[2]).at(4), shortOf);
        QCOMPARE(cells(rows[1]).at(4), objectOf(site.gitDir(), "test-plant").left(7));
    }

    // Both sites have a unit called Mixer 1 and push to the same remote, so only the branch names
    // drawn from the site names keep them apart. On a shared branch the second push would be
    // refused, since the two histories have no commit in common.
    void twoSitesPushABranchEachToOneRepository()
    {
        GitDaemon daemon;
        QVERIFY(daemon.addRepository("plants"));
        QVERIFY2(daemon.start(), qPrintable(daemon.error()));
        StoreSite north(QStringLiteral("Plant North"), {{"--recipes", "1"}});
        StoreSite south(QStringLiteral("Plant South"), {{"--recipes", "2"}});
        for (StoreSite* site : {&north, &south}) {
            site->remote = daemon.url("plants");
            QVERIFY(site->start());
            Run run = runZcv({"site", "backup", site->siteFile(), "--fast"});
            QCOMPARE(run.exitCode, 0);
        }
        const QString repository = daemon.repository("plants");
        // The sites hold one and two recipes, so their files differ and a mix-up of the branches
        // would not go unnoticed in the blob comparisons below.
        QCOMPARE(commitSubjects(repository, "plant-north"),
                 QStringList{"Plant North: Mixer 1 (first backup)"});
        QCOMPARE(commitSubjects(repository, "plant-south"),
                 QStringList{"Plant South: Mixer 1 (first backup)"});
        QCOMPARE(objectOf(repository, "plant-north:Mixer 1/Recipes.ZC5"),
                 blobOfFile(north.file("Mixer 1/Recipes.ZC5")));
        QCOMPARE(objectOf(repository, "plant-south:Mixer 1/Recipes.ZC5"),
                 blobOfFile(south.file("Mixer 1/Recipes.ZC5")));
    }

    void withoutGitTheUnitsAreBackedUp()
    {
        // An empty folder with two uses: as the only entry in PATH it offers no git to find, and
        // the remote names a repository in it that does not exist.
        QTemporaryDir server;
        StoreSite site(QStringLiteral("Test Plant"), {{"--recipes", "1"}});
        site.remote = server.filePath("plants.git");
        QVERIFY(site.start());
        RunOptions noGit;
        noGit.environment.insert("PATH", server.path());
        Run run = runZcv({"site", "backup", site.siteFile(), "--fast"}, noGit);
        // The missing store alone makes the run fail; the unit's own row still says ok and its
        // files are in place.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(cells(lines(run.out).at(1)).at(1) == QStringLiteral("ok"));
        QCOMPARE(cells(lines(run.out).last()).mid(0, 4),
                 (QStringList{"(store)", "git not found", "-", "none"}));
        QVERIFY(QFile::exists(site.file("Mixer 1/Recipes.ZC5")));
    }

    // Refused with the file and line before any unit starts (the units' ports lead nowhere).
    void refusedBeforeAnythingStarts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<QString>("error"); // "<file>", "<dir>"
        const QByteArray unit = "\n[A]\nPort=/dev/nonexistent-zcv\n";
        QTest::newRow("Store") << QByteArray("[Site]\nName=P\nStore=yes\n") + unit << QStringList()
                               << "zcv: <file>:3: Store must be git, or left out\n";
        // Git's ext:: transport runs the text after it as a command, so such a remote is turned
        // away by its form.
        QTest::newRow("Remote ext::")
            << QByteArray("[Site]\nName=P\nStore=git\nRemote=ext::sh -c id\n") + unit
            << QStringList()
            << "zcv: <file>:4: Remote \"ext::sh -c id\" names a remote helper: give ssh://, "
               "https://, git://, file://, user@host:path or a path\n";
        // A branch name that begins with a dash would read as an option on git's command line.
        QTest::newRow("Branch") << QByteArray("[Site]\nName=P\nStore=git\nBranch=-d\n") + unit
                                << QStringList()
                                << "zcv: <file>:4: Branch \"-d\" is no name git takes for a "
                                   "branch: it begins with \"-\"\n";
        QTest::newRow("a unit outside --dir")
            << QByteArray("[Site]\nName=P\nStore=git\n\n[A]\nPort=/dev/nonexistent-zcv\n"
                          "Folder=<dir>/A\n")
            << QStringList{"--dir", "<dir>/Other"}
            << "zcv: <file>:5: unit \"A\": its folder <dir>/A lies outside the site's folder "
               "<dir>/Other, which the store keeps\n";
    }
    void refusedBeforeAnythingStarts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, more);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("site.ini");
        // Replaces in the fetched copy, so the file on disk and the expected message speak of the
        // same real path.
        writeFile(path, file.replace("<dir>", dir.path().toUtf8()));
        const Run run = runZcv(QStringList{"site", "backup", path} +
                               more.replaceInStrings("<dir>", dir.path()));
        QCOMPARE(run.exitCode, 2);
        // The whole of standard error is compared; the closing hint is the same for each row and
        // is therefore added here.
        QCOMPARE(run.err, error.replace("<file>", path).replace("<dir>", dir.path()) +
                              "Try \"zcv site backup --help\".\n");
        // In the rows without --dir the site's root is the folder of the site file, so a
        // repository made too early would appear here.
        QVERIFY(!QFile::exists(dir.filePath(".git")));
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreCommands)
#include "tst_sitestorecommands.moc"
