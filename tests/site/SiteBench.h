#pragma once

// A site of units on the virtual clock, each on a fake line of its own, for the tests of a site
// run and of what follows it.

#include "FakeSerialPort.h"
#include "PortOnLine.h"
#include "SimPeer.h"
#include "VirtualClock.h"

#include "site/SiteRun.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace zcv::test {

// A unit's far end: its own clock and fake line, and the virtual controller, or nothing that
// answers when silent.
struct UnitRig
{
    explicit UnitRig(int recipes, bool silent)
    {
        if (!silent) {
            zsim::UnitOptions options;
            options.state = zsim::UnitState::makeDefault(true, recipes);
            peer = std::make_unique<SimPeer>(std::move(options));
            port.setPeer(peer.get());
        }
        clock.addSource(&port);
    }

    VirtualClock clock;
    FakeSerialPort port{clock};
    PortThreads threads;
    std::unique_ptr<SimPeer> peer;
};

// Three units of a site: "Fine" answers, "Silent" never does, "Locked" answers but another
// program may hold its folder.
struct SiteBench
{
    SiteBench()
    {
        site.name = QStringLiteral("Plant North");
        site.filePath = root.filePath(QStringLiteral("site.ini"));
        site.folder = root.path();
        site.retries = 1;
        addUnit(QStringLiteral("Fine"), 3, false);
        addUnit(QStringLiteral("Silent"), 3, true);
        addUnit(QStringLiteral("Locked"), 2, false);
    }

    void addUnit(const QString& name, int recipes, bool silent)
    {
        SiteUnit unit;
        unit.name = name;
        unit.port = QStringLiteral("/dev/fake-") + name;
        unit.address = PortAddress::path(unit.port);
        unit.folder = name;
        site.units.append(unit);
        rigs.try_emplace(name, recipes, silent);
    }

    UnitRig& rig(const QString& name) { return rigs.at(name); }

    SiteRun::LineFor lineFor()
    {
        return [this](const SiteUnit& unit) {
            UnitRig& r = rig(unit.name);
            return UnitLine{portOnLine(r.port, &r.threads), &r.clock};
        };
    }

    SiteRunOptions options(SiteTask task) const
    {
        SiteRunOptions o;
        o.task = task;
        o.root = root.path();
        o.fast = fast;
        return o;
    }

    QString folder(const QString& unit) const { return root.filePath(unit); }

    // Runs the site to its end, after before() has seen the run; false when it did not start or
    // did not end.
    bool run(SiteTask task = SiteTask::Backup, const std::function<void(SiteRun&)>& before = {})
    {
        last = std::make_unique<SiteRun>(site, options(task), QString(), lineFor());
        if (before) {
            before(*last);
        }
        QSignalSpy finished(last.get(), &SiteRun::finished);
        if (!last->start()) {
            return false;
        }
        return last->isFinished() || finished.wait(60000);
    }

    const UnitReport& report(const QString& unit) const
    {
        for (const UnitReport& r : last->reports()) {
            if (r.unit.name == unit) {
                return r;
            }
        }
        qFatal("no report of %s", qPrintable(unit));
    }

    QTemporaryDir root;
    Site site;
    bool fast = true; // every unit
    std::map<QString, UnitRig> rigs;
    std::unique_ptr<SiteRun> last;
};

} // namespace zcv::test
