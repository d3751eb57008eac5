// A site's store: units on the virtual clock, the repository made and read by the git of this
// machine, a bare repository as the server. One commit per change, named by its units; none
// without a change; nothing of a unit that did not succeed; a push that fails keeps the commit
// for the next run; secrets masked, a lock reported, a push without an end stopped.

#include "GitRepository.h"
#include "SiteBench.h"
#include "TestFiles.h"

#include "site/GitEnvironment.h"
#include "site/SiteLog.h"
#include "site/SiteStore.h"
#include "site/SiteSummary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace zcv;
using namespace zcv::test;

// A site of "Fine" (3 recipes), "Silent" and "Locked" (2), with a store that pushes to a bare
// repository.
struct StoreBench
{
    StoreBench()
    {
        b.site.store.on = true;
        b.site.store.branch = QStringLiteral("plant-north");
        b.site.store.remote = remote();
        b.site.store.author = QStringLiteral("Plant IT <it@plant.example>");
        if (!makeBareRepository(remote())) {
            qFatal("no bare repository");
        }
    }

    QString remote() const { return server.filePath(QStringLiteral("plants.git")); }
    QString gitDir() const { return b.root.filePath(QStringLiteral(".git")); }
    QString file(const QString& path) const { return b.root.filePath(path); }

    // A backup run with its store, to its end, after before() has seen them; nothing when it
    // did not end.
    std::optional<SiteStoreResult> run(const std::function<void(SiteRun&, SiteStore&)>& before = {})
    {
        return runIn(QProcessEnvironment::systemEnvironment(), before);
    }
    std::optional<SiteStoreResult>
    runIn(const QProcessEnvironment& env,
          const std::function<void(SiteRun&, SiteStore&)>& before = {})
    {
        SiteStore store(env);
        const bool ran = b.run(SiteTask::Backup, [&](SiteRun& run) {
            store.attach(run);
            if (before) {
                before(run, store);
            }
        });
        if (!ran || !store.result()) {
            return std::nullopt;
        }
        return store.result();
    }

    zsim::UnitState& unit(const QString& name) { return b.rig(name).peer->unit().state(); }
    void changeValue(const QString& name)
    {
        zsim::UnitState& state = unit(name);
        state.recipes[0][state.recipes[0].firstKey()] = "77";
    }

    QTemporaryDir server;
    SiteBench b;
};

namespace {

QString whyNot(const std::optional<SiteStoreResult>& result)
{
    return result ? result->reason : QStringLiteral("the run did not end");
}

// A backup that a single "zcv backup" made anew: the same values, another time in its header.
void restampHeader(const QString& path)
{
    QByteArray bytes = readFile(path);
    const qsizetype end = bytes.indexOf('\r');
    qsizetype digit = end - 1;
    while (digit > 0 && !std::isdigit(static_cast<unsigned char>(bytes[digit]))) {
        --digit;
    }
    bytes[digit] = bytes[digit] == '7' ? '8' : '7';
    writeFile(path, bytes);
}

} // namespace

class TestSiteStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (gitProgram().isEmpty()) {
            QSKIP("git is not installed (scripts/common.sh installs it)");
        }
    }

    void firstRunCommitsEachPairThenAnUnchangedRunNothing()
    {
        StoreBench s;
        const std::optional<SiteStoreResult> first = s.run();
        QVERIFY2(first && first->succeeded(), qPrintable(whyNot(first)));
        QVERIFY(first->pushed);
        QCOMPARE(first->branch, QStringLiteral("plant-north"));
        QCOMPARE(first->remote, s.remote());

        // One commit on the server's branch, the local one, holding each pair byte for byte
        // and the repository's own two files; nothing of the silent unit.
        QCOMPARE(commitSubjects(s.remote(), "plant-north"),
                 QStringList{"Plant North: Fine (first backup), Locked (first backup)"});
        QCOMPARE(objectOf(s.remote(), "plant-north"), first->commit);
        QCOMPARE(objectOf(s.gitDir(), "HEAD"), first->commit);
        const QStringList paths{".gitattributes",  ".gitignore",         "Fine/Recipes.ZC5",
                                "Fine/System.ZC5", "Locked/Recipes.ZC5", "Locked/System.ZC5"};
        QCOMPARE(pathsAt(s.remote(), "plant-north"), paths);
        for (const QString& path : paths) {
            QCOMPARE(objectOf(s.remote(), "plant-north:" + path), blobOfFile(s.file(path)));
        }
        QCOMPARE(readFile(s.file(".gitignore")),
                 QByteArray("# Written by zcv site: only each unit's Recipes.ZC5 and System.ZC5 "
                            "are kept here.\n# The history, the locks, journals and work files, "
                            "the site log and the run\n# summaries stay out.\n*\n!*/\n"
                            "!/.gitignore\n!/.gitattributes\n!Recipes.ZC5\n!System.ZC5\n"
                            "History/\n"));
        QCOMPARE(readFile(s.file(".gitattributes")),
                 QByteArray("# Written by zcv site: every byte of a backup as the unit's backup "
                            "wrote it, in every\n# clone; no line-end conversion.\n* -text\n"));
        // What is not a pair stays out: the history, the lock, the site log.
        const Run status = gitOn(s.gitDir(), {"--work-tree=" + s.b.root.path(), "status",
                                              "--porcelain", "--untracked-files=all"});
        QCOMPARE(status.out, QString());
        QVERIFY(QFile::exists(s.file("site-log.csv")));

        // The body: the run's table, every unit's line.
        const QStringList body = gitOn(s.remote(), {"log", "-1", "--format=%b", "plant-north"})
                                     .out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(body.size(), 4);
        QVERIFY2(body[0].contains(QRegularExpression("^UNIT +RESULT +RECIPES +CHANGES +TIME$")),
                 qPrintable(body.join('\n')));
        QVERIFY(body[1].contains(QRegularExpression("^Fine +ok +1-3 +first +0:\\d\\d$")));
        QVERIFY(body[2].startsWith("Silent  "));
        QVERIFY(body[3].contains(QRegularExpression("^Locked +ok +1-2 +first +0:\\d\\d$")));
        // The author given; the store's row in the log, last.
        QCOMPARE(gitOn(s.remote(), {"log", "-1", "--format=%an <%ae>|%cn <%ce>", "plant-north"})
                     .out.trimmed(),
                 QStringLiteral("Plant IT <it@plant.example>|Plant IT <it@plant.example>"));
        const SiteLogRow row = readSiteLog(s.b.root.path()).last();
        QCOMPARE(row.value("unit"), QStringLiteral("(store)"));
        QCOMPARE(row.value("kind"), QStringLiteral("store"));
        QCOMPARE(row.value("result"), QStringLiteral("ok"));
        QCOMPARE(row.value("changes"), first->commit.left(7));

        const std::optional<SiteStoreResult> again = s.run();
        QVERIFY2(again && again->succeeded(), qPrintable(whyNot(again)));
        QCOMPARE(again->commit, QString());
        QVERIFY(again->pushed);
        QCOMPARE(commitSubjects(s.remote(), "plant-north").size(), 1);
        QCOMPARE(readSiteLog(s.b.root.path()).last().value("changes"), QStringLiteral("none"));
        const QJsonObject store = QJsonDocument::fromJson(siteSummaryJson(*s.b.last, 0, &*again))
                                      .object()
                                      .value("store")
                                      .toObject();
        QCOMPARE(store, (QJsonObject{{"branch", "plant-north"},
                                     {"remote", s.remote()},
                                     {"commit", ""},
                                     {"pushed", true},
                                     {"reason", ""}}));
    }

    void aChangeMakesOneCommitNamingItsUnits_data()
    {
        QTest::addColumn<QStringList>("changed"); // "Fine", or "Fine outside"
        QTest::addColumn<QString>("subject");
        QTest::newRow("a value") << QStringList{"Fine"} << "Plant North: Fine (1 change)";
        QTest::newRow("two units")
            << QStringList{"Fine", "Locked"} << "Plant North: Fine (1 change), Locked (1 change)";
        QTest::newRow("a pair made by a single backup")
            << QStringList{"Locked outside"} << "Plant North: Locked (changed outside a site run)";
    }
    void aChangeMakesOneCommitNamingItsUnits()
    {
        QFETCH(QStringList, changed);
        QFETCH(QString, subject);
        StoreBench s;
        const std::optional<SiteStoreResult> first = s.run();
        QVERIFY2(first && first->succeeded(), qPrintable(whyNot(first)));
        for (const QString& change : changed) {
            if (change.endsWith(" outside")) {
                restampHeader(s.file(change.section(' ', 0, 0) + "/System.ZC5"));
            } else {
                s.changeValue(change);
            }
        }
        const std::optional<SiteStoreResult> next = s.run();
        QVERIFY2(next && next->succeeded(), qPrintable(whyNot(next)));
        QCOMPARE(commitSubjects(s.remote(), "plant-north"),
                 (QStringList{subject, "Plant North: Fine (first backup), Locked (first backup)"}));
        QCOMPARE(objectOf(s.remote(), "plant-north"), next->commit);
        QCOMPARE(objectOf(s.remote(), "plant-north:Locked/System.ZC5"),
                 blobOfFile(s.file("Locked/System.ZC5")));
    }

    // Fine ends with a change; Locked, changed too, is cancelled part-way: only Fine's change is
    // committed, and Locked's pair stays as the last commit holds it.
    void aCancelledUnitCommitsNothingOfItsOwn()
    {
        StoreBench s;
        const std::optional<SiteStoreResult> first = s.run();
        QVERIFY2(first && first->succeeded(), qPrintable(whyNot(first)));
        s.changeValue("Fine");
        s.changeValue("Locked");
        s.b.fast = false; // many commands: Locked is still reading when Fine ends

        std::mutex mutex;
        std::condition_variable cancelled;
        bool released = false;
        UnitRig& locked = s.b.rig("Locked");
        locked.clock.setPumpHook([&] {
            if (locked.peer->unit().linesHeard().size() > 5) {
                std::unique_lock lock(mutex);
                cancelled.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
            }
        });
        const std::optional<SiteStoreResult> next = s.run([&](SiteRun& run, SiteStore&) {
            connect(&run, &SiteRun::unitEnded, &run, [&](int index) {
                if (run.reports()[index].unit.name == "Fine") {
                    run.cancel();
                    const std::lock_guard lock(mutex);
                    released = true;
                    cancelled.notify_all();
                }
            });
        });
        locked.clock.setPumpHook({});
        QVERIFY2(next && next->succeeded(), qPrintable(whyNot(next)));
        QCOMPARE(s.b.report("Locked").outcome->kind(), FailureKind::Cancelled);
        QCOMPARE(commitSubjects(s.remote(), "plant-north").first(),
                 QStringLiteral("Plant North: Fine (1 change)"));
        const Run lockedChanges =
            gitOn(s.remote(), {"diff", "--stat", first->commit, next->commit, "--", "Locked"});
        QCOMPARE(lockedChanges.out, QString());
    }

    // The server down for a night: the commit stays, the run fails with git's reason; the next
    // run, with no change of its own, pushes it.
    void aFailedPushKeepsTheCommitForTheNextRun()
    {
        StoreBench s;
        const QString later = s.server.filePath("later.git");
        s.b.site.store.remote = later;
        const std::optional<SiteStoreResult> down = s.run();
        QVERIFY(down);
        QVERIFY2(down->reason.startsWith(
                     QStringLiteral("push failed: fatal: '%1' does not appear to be a git "
                                    "repository")
                         .arg(later)),
                 qPrintable(down->reason));
        QVERIFY(!down->pushed);
        QVERIFY(!down->commit.isEmpty());
        QCOMPARE(objectOf(s.gitDir(), "refs/heads/plant-north"), down->commit);
        QCOMPARE(readSiteLog(s.b.root.path()).last().value("result"), down->reason);
        const QJsonObject store = QJsonDocument::fromJson(siteSummaryJson(*s.b.last, 1, &*down))
                                      .object()
                                      .value("store")
                                      .toObject();
        QCOMPARE(store.value("pushed"), QJsonValue(false));
        QCOMPARE(store.value("reason").toString(), down->reason);

        QVERIFY(makeBareRepository(later));
        const std::optional<SiteStoreResult> up = s.run();
        QVERIFY2(up && up->succeeded(), qPrintable(whyNot(up)));
        QCOMPARE(up->commit, QString());
        QVERIFY(up->pushed);
        QCOMPARE(objectOf(later, "plant-north"), down->commit);
    }

    // Someone else moved the branch on the server: the push is refused there, nothing is forced.
    void aBranchMovedOnTheServerIsNotOverwritten()
    {
        StoreBench s;
        const std::optional<SiteStoreResult> first = s.run();
        QVERIFY2(first && first->succeeded(), qPrintable(whyNot(first)));
        const Run other =
            gitOn(s.remote(), {"-c", "user.name=Other", "-c", "user.email=o@x", "commit-tree",
                               "plant-north^{tree}", "-p", "plant-north", "-m", "elsewhere"});
        const QString elsewhere = other.out.trimmed();
        QCOMPARE(gitOn(s.remote(), {"update-ref", "refs/heads/plant-north", elsewhere}).exitCode,
                 0);
        s.changeValue("Fine");
        const std::optional<SiteStoreResult> next = s.run();
        QVERIFY(next);
        QVERIFY2(next->reason.startsWith("push failed: ") && next->reason.contains("[rejected]"),
                 qPrintable(next->reason));
        QCOMPARE(objectOf(s.remote(), "plant-north"), elsewhere);
        QCOMPARE(objectOf(s.gitDir(), "plant-north"), next->commit);
    }

    void withoutGitTheUnitsAreBackedUpAndTheStoreFails()
    {
        StoreBench s;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", s.server.path()); // nothing to run there
        const std::optional<SiteStoreResult> result = s.runIn(env);
        QVERIFY(result);
        QCOMPARE(result->reason, QStringLiteral("git not found"));
        QVERIFY(s.b.report("Fine").succeeded());
        QVERIFY(QFile::exists(s.file("Fine/Recipes.ZC5")));
        QVERIFY(!QFile::exists(s.gitDir()));
        QCOMPARE(readSiteLog(s.b.root.path()).last().value("result"),
                 QStringLiteral("git not found"));
    }

    void aLockLeftInTheRepositoryIsReportedNotRemoved()
    {
        StoreBench s;
        const std::optional<SiteStoreResult> first = s.run();
        QVERIFY2(first && first->succeeded(), qPrintable(whyNot(first)));
        const QString lock = s.gitDir() + "/index.lock";
        writeFile(lock, {});
        s.changeValue("Fine");
        const std::optional<SiteStoreResult> next = s.run();
        QVERIFY(next);
        QCOMPARE(next->reason, QStringLiteral("%1 is left from a git run that did not end: if no "
                                              "git runs in %2, remove it")
                                   .arg(lock, s.b.root.path()));
        QVERIFY(QFile::exists(lock));
        QCOMPARE(commitSubjects(s.remote(), "plant-north").size(), 1);
    }

    // A server that takes the connection and never answers: the push limit, or a Cancel, stops
    // the push; the commit stays.
    void aPushWithoutAnEndIsStopped_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the limit") << false;
        QTest::newRow("Cancel") << true;
    }
    void aPushWithoutAnEndIsStopped()
    {
        QFETCH(bool, cancel);
        StoreBench s;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        s.b.site.store.remote =
            QStringLiteral("git://127.0.0.1:%1/plants.git").arg(silent.serverPort());
        const std::optional<SiteStoreResult> result = s.run([&](SiteRun&, SiteStore& store) {
            if (cancel) {
                connect(&silent, &QTcpServer::newConnection, &store, [&] { store.cancel(); });
            } else {
                store.setPushLimit(std::chrono::milliseconds(300));
            }
        });
        QVERIFY(result);
        QCOMPARE(result->reason, cancel ? QStringLiteral("push cancelled")
                                        : QStringLiteral("push failed: no end within 0:00"));
        QVERIFY(!result->commit.isEmpty());
        QCOMPARE(objectOf(s.gitDir(), "refs/heads/plant-north"), result->commit);
    }

    void secretsInTheRemoteAreMasked_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a password") << "https://alice:s3cret@git.example/plants.git"
                                    << "https://alice:***@git.example/plants.git";
        QTest::newRow("a token as the user") << "https://glpat-Xy12@git.example/plants.git"
                                             << "https://***@git.example/plants.git";
        QTest::newRow("ssh's user") << "ssh://git@git.example:2222/plants.git"
                                    << "ssh://git@git.example:2222/plants.git";
        QTest::newRow("ssh with a password") << "ssh://git:pw@git.example/plants.git"
                                             << "ssh://git:***@git.example/plants.git";
        QTest::newRow("user@host:path") << "git@git.example:plants.git"
                                        << "git@git.example:plants.git";
        QTest::newRow("a path") << "/srv/git/plants.git"
                                << "/srv/git/plants.git";
    }
    void secretsInTheRemoteAreMasked()
    {
        QFETCH(QString, remote);
        QFETCH(QString, shown);
        QCOMPARE(maskedRemote(remote), shown);
        // git's words name the address, and sometimes the password alone.
        QCOMPARE(maskedSecrets("fatal: unable to access '" + remote + "/': no", remote),
                 "fatal: unable to access '" + shown + "/': no");
        QCOMPARE(maskedSecrets("redirected to https://bob:pa%40ss@other.example/x", remote),
                 QStringLiteral("redirected to https://bob:***@other.example/x"));
    }

    // git's own message through the whole store, with a password in the address: masked in
    // the result and the log.
    void aPushReasonKeepsNoPassword()
    {
        StoreBench s;
        s.b.site.store.remote = QStringLiteral("https://alice:s3cret@127.0.0.1:1/plants.git");
        const std::optional<SiteStoreResult> result = s.run();
        QVERIFY(result);
        QVERIFY2(result->reason.startsWith("push failed: "), qPrintable(result->reason));
        QVERIFY2(!result->reason.contains("s3cret"), qPrintable(result->reason));
        QCOMPARE(result->remote, QStringLiteral("https://alice:***@127.0.0.1:1/plants.git"));
        QVERIFY(!readFile(s.file("site-log.csv")).contains("s3cret"));
    }

    // Only what git needs of the caller's environment, none of its git settings, and the
    // store's own values.
    void gitRunsInAnEnvironmentOfItsOwn()
    {
        QProcessEnvironment from;
        from.insert("PATH", "/usr/bin");
        from.insert("HOME", "/home/tech");
        from.insert("SSH_AUTH_SOCK", "/run/agent");
        from.insert("GIT_DIR", "/elsewhere");
        from.insert("GIT_CONFIG_PARAMETERS", "'core.sshCommand'='evil'");
        from.insert("LD_PRELOAD", "/tmp/x.so");
        SiteStoreSettings store;
        store.on = true;
        store.remoteKey = "/etc/zcv/keys/it's 100%";
        store.remoteKnownHosts = "/etc/zcv/known hosts";
        const QProcessEnvironment env =
            gitEnvironment(from, store, {"zcv site", "zcv-site@plant"}, "/var/lib/zcv/north");
        QStringList keys = env.keys();
        keys.sort();
        QCOMPARE(keys,
                 (QStringList{"GIT_ALLOW_PROTOCOL", "GIT_AUTHOR_EMAIL", "GIT_AUTHOR_NAME",
                              "GIT_COMMITTER_EMAIL", "GIT_COMMITTER_NAME", "GIT_DIR",
                              "GIT_LITERAL_PATHSPECS", "GIT_SSH_COMMAND", "GIT_TERMINAL_PROMPT",
                              "GIT_WORK_TREE", "HOME", "PATH", "SSH_AUTH_SOCK"}));
        QCOMPARE(env.value("GIT_DIR"), QStringLiteral("/var/lib/zcv/north/.git"));
        QCOMPARE(env.value("GIT_ALLOW_PROTOCOL"), QStringLiteral("file:git:ssh:https"));
        QCOMPARE(env.value("GIT_SSH_COMMAND"),
                 QStringLiteral("ssh -o BatchMode=yes -i '/etc/zcv/keys/it'\\''s 100%%' -o "
                                "IdentitiesOnly=yes -o 'UserKnownHostsFile=\"/etc/zcv/known "
                                "hosts\"' -o StrictHostKeyChecking=yes"));
        QVERIFY(!gitEnvironment(from, {}, {"a", "b"}, "/r").contains("GIT_SSH_COMMAND"));
    }
};

QTEST_GUILESS_MAIN(TestSiteStore)
#include "tst_sitestore.moc"
