// The site window on the virtual clock: a site opened, checked, saved for zcv site, and backed
// up with one unit on the main window's port, whose jobs stay off meanwhile; with a store, its
// commit pushed to a bare repository.

#include "GitRepository.h"
#include "PartWay.h"
#include "SimPeer.h"
#include "WaitUntil.h"
#include "WindowBench.h"

#include "gui/SiteBackupWindow.h"
#include "site/SiteFile.h"
#include "site/SiteLog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <map>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

// Not in an anonymous namespace: the tests' lambdas capture them.

// A unit's own far end, not on the main window's port: its clock and fake line, and the virtual
// controller unless it is silent.
struct UnitRig
{
    explicit UnitRig(bool silent)
    {
        if (!silent) {
            port.setPeer(&peer);
        }
        clock.addSource(&port);
    }

    VirtualClock clock;
    FakeSerialPort port{clock};
    SimPeer peer;
};

// The main window on COM1, where "Main" answers; "Fine" and "Silent" on lines of their own.
struct SiteBench
{
    SiteBench()
    {
        b.port.setPeer(&mainUnit);
        rigs.try_emplace("/dev/fake-fine", false);
        rigs.try_emplace("/dev/fake-silent", true);
        b.window.siteUnitLines = [this](const SiteUnit& unit) {
            UnitRig& rig = rigs.at(unit.port);
            return UnitLine{portOnLine(rig.port), &rig.clock};
        };
        QVERIFY(b.startUp());
        b.writeFile("site.ini", "; the plant by the river\n"
                                "[Site]\n"
                                "Name=Plant North\n"
                                "Retries=0\n"
                                "\n"
                                "[Fine]\n"
                                "Port=/dev/fake-fine\n"
                                "\n"
                                "[Silent]\n"
                                "Port=/dev/fake-silent\n"
                                "\n"
                                "[Main]\n"
                                "Port=1\n");
        window = b.window.showSiteBackup();
    }

    bool open() { return window->openFile(b.filePath("site.ini")); }

    // Clicks the button and waits until the run has ended and the window has shown it.
    bool run(QPushButton* button)
    {
        button->click();
        return window->lastRun() &&
               waitUntil([this] { return window->lastRun()->isFinished(); }, 60000) && b.settle();
    }

    QString cell(int row, int column) const { return window->table->item(row, column)->text(); }

    // The far ends first: they outlast the window and its sessions.
    std::map<QString, UnitRig> rigs;
    SimPeer mainUnit;
    WindowBench b;
    SiteBackupWindow* window = nullptr;
};

class TestSiteWindow : public QObject
{
    Q_OBJECT
private slots:
    void backUpAllOnceAndAgain()
    {
        SiteBench s;
        QVERIFY(s.open());
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Site Backup - Plant North"));
        QCOMPARE(s.window->table->rowCount(), 3);
        QVERIFY(s.window->backUpAllButton->isEnabled());

        // While "Main" runs on the main window's session, that window's Back-Up is off and its
        // status line says why.
        bool mainHeld = false;
        s.b.clock.setPumpHook([&] {
            if (!mainHeld) {
                s.b.inWindow([&] {
                    mainHeld = !s.b.window.backupRestore->CmdBackUp->isEnabled() &&
                               s.b.status.text() == QStringLiteral("Site backup running");
                });
            }
        });
        QVERIFY(s.run(s.window->backUpAllButton));
        s.b.clock.setPumpHook({});
        QVERIFY(mainHeld);
        QVERIFY(s.b.window.backupRestore->CmdBackUp->isEnabled());
        QCOMPARE(s.b.status.text(), QString());

        using C = SiteBackupWindow;
        QCOMPARE(s.cell(0, C::ResultColumn), QStringLiteral("ok"));
        QCOMPARE(s.cell(0, C::ChangesColumn), QStringLiteral("first"));
        QVERIFY2(s.cell(1, C::ResultColumn).contains("no response"),
                 qPrintable(s.cell(1, C::ResultColumn)));
        QCOMPARE(s.cell(2, C::ResultColumn), QStringLiteral("ok"));
        QCOMPARE(s.cell(2, C::ChangesColumn), QStringLiteral("first"));
        QVERIFY(QFile::exists(s.b.filePath("Fine/Recipes.ZC5")));
        QVERIFY(QFile::exists(s.b.filePath("Main/System.ZC5")));
        QCOMPARE(readSiteLog(s.b.folder.path()).size(), 3);

        QVERIFY(s.run(s.window->backUpAllButton));
        QCOMPARE(s.cell(0, C::ChangesColumn), QStringLiteral("none"));
        QCOMPARE(s.cell(2, C::ChangesColumn), QStringLiteral("none"));
        QCOMPARE(readSiteLog(s.b.folder.path()).size(), 6);
    }

    void cancelStopsEveryUnit()
    {
        SiteBench s;
        QVERIFY(s.open());
        s.window->table->removeRow(1); // the silent one may have failed before the Cancel
        // Cancel once both units have heard a few commands.
        PartWay partWay(2, s.window, [&s] { s.window->cancelButton->click(); });
        UnitRig& fine = s.rigs.at("/dev/fake-fine");
        fine.clock.setPumpHook(
            partWay.hook([&fine] { return fine.peer.unit().linesHeard().size() > 5; }));
        s.b.clock.setPumpHook(
            partWay.hook([&s] { return s.mainUnit.unit().linesHeard().size() > 5; }));
        QVERIFY(s.run(s.window->backUpAllButton));
        QVERIFY(partWay.pressed());
        QCOMPARE(s.cell(0, SiteBackupWindow::ResultColumn), QStringLiteral("Backup cancelled"));
        QCOMPARE(s.cell(1, SiteBackupWindow::ResultColumn), QStringLiteral("Backup cancelled"));
        QVERIFY(!QFile::exists(s.b.filePath("Fine/Recipes.ZC5")));
        QVERIFY(!QFile::exists(s.b.filePath("Main/Recipes.ZC5")));
    }

    void faultsShowAtOnceAndKeepTheRunOff()
    {
        SiteBench s;
        QVERIFY(s.open());
        auto* port =
            qobject_cast<QComboBox*>(s.window->table->cellWidget(1, SiteBackupWindow::PortColumn));
        port->setEditText("/dev/fake-fine");
        QCOMPARE(s.window->problemLabel->text(),
                 QStringLiteral("unit \"Silent\" is on the port of unit \"Fine\" "
                                "(/dev/fake-fine)"));
        QVERIFY(!s.window->backUpAllButton->isEnabled());
        port->setEditText("rfc2217://10.1.0.20");
        QCOMPARE(s.window->problemLabel->text(),
                 QStringLiteral("unit \"Silent\": the port is missing: add \":PORT\" after the "
                                "host"));
        port->setEditText("/dev/fake-silent");
        QCOMPARE(s.window->problemLabel->text(), QString());
        QVERIFY(s.window->backUpAllButton->isEnabled());
    }

    // What the window saves, zcv site reads as the window showed it, with the file's comments
    // and the keys the window does not show; and the window reads it back the same.
    void savedForZcvSite()
    {
        SiteBench s;
        QVERIFY(s.open());
        s.window->table->item(0, SiteBackupWindow::NameColumn)->setText("Fine One");
        s.window->table->item(0, SiteBackupWindow::RecipesOnlyColumn)->setCheckState(Qt::Checked);
        s.window->removeButton->setEnabled(true);
        s.window->table->removeRow(1);
        SiteUnit added;
        added.name = "Mixer 4";
        added.port = "tcp://10.1.0.21:4001";
        added.address = PortAddress::path(added.port);
        added.folder = "Mixer 4";
        s.window->addUnit(added);
        QCOMPARE(s.window->problem(), QString());

        const QString saved = s.b.filePath("saved.ini");
        QVERIFY(s.window->saveFile(saved));
        const QByteArray text = readFile(saved);
        QVERIFY(text.startsWith("; the plant by the river\n[Site]\nName=Plant North\nRetries=0\n"));
        const Result<Site> read = readSiteFile(saved);
        QVERIFY2(read, qPrintable(read ? QString() : read.text()));
        QStringList units;
        for (const SiteUnit& u : read->units) {
            units << QStringLiteral("%1 %2 %3 %4").arg(u.name, u.port, u.folder).arg(u.recipesOnly);
        }
        QCOMPARE(units, (QStringList{"Fine One /dev/fake-fine Fine 1", "Main 1 Main 0",
                                     "Mixer 4 tcp://10.1.0.21:4001 Mixer 4 0"}));
        QCOMPARE(s.window->table->rowCount(), 3);
        QCOMPARE(s.window->site().units[1].port, QStringLiteral("1"));
    }

    // "Back Up All" commits and pushes as zcv site does, and says so below the table; the
    // store's keys, which the window does not show, stay in the file it saves.
    void backUpAllCommitsAndPushes()
    {
        if (gitProgram().isEmpty()) {
            QSKIP("git is not installed (scripts/common.sh installs it)");
        }
        SiteBench s;
        const QString remote = s.b.filePath("plants.git");
        QVERIFY(makeBareRepository(remote));
        s.b.writeFile("store.ini", "[Site]\n"
                                   "Name=Plant North\n"
                                   "Retries=0\n"
                                   "Store=git\n"
                                   "Remote=plants.git\n"
                                   "Branch=north\n"
                                   "\n"
                                   "[Fine]\n"
                                   "Port=/dev/fake-fine\n"
                                   "\n"
                                   "[Main]\n"
                                   "Port=1\n");
        QVERIFY(s.window->openFile(s.b.filePath("store.ini")));
        QVERIFY(s.run(s.window->backUpAllButton));
        QCOMPARE(commitSubjects(remote, "north"),
                 QStringList{"Plant North: Fine (first backup), Main (first backup)"});
        QCOMPARE(s.window->storeLabel->text(), QStringLiteral("Commit %1 on north, pushed to %2")
                                                   .arg(objectOf(remote, "north").left(7), remote));

        QVERIFY(s.window->saveFile(s.b.filePath("saved.ini")));
        QVERIFY(readFile(s.b.filePath("saved.ini"))
                    .startsWith("[Site]\nName=Plant North\nRetries=0\nStore=git\n"
                                "Remote=plants.git\nBranch=north\n"));
    }
};

QTEST_MAIN(TestSiteWindow)
#include "tst_sitewindow.moc"
