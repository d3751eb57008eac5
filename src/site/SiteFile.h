#pragma once

#include "app/PortAddress.h"
#include "link/Result.h"

#include <QList>
#include <QString>

namespace zcv {

// A site: a plant with several controllers ("units"), described in a site file that a
// technician writes by hand, an INI file:
//
//     [Site]
//     Name=Plant North
//     ; the units' folders go below this one, relative to this file
//     Folder=Backups
//
//     [Mixer 1]
//     Port=rfc2217://10.1.0.20:4001
//
// [Site] takes Name, Folder, Retries (0 on, default 1), Jobs (1 on, default 8), Fast (0 or 1,
// default 0) and the store's keys (see SiteStoreSettings); every other section is a unit, named
// by its section, and takes Port (as zcv's --port), Folder (default: the unit's name),
// RecipesOnly (0 or 1, default 0) and Fast (default: the site's). Keys and section names match
// without regard to case, values are trimmed, and comments (";" or "#") stand on lines of their
// own.

struct SiteUnit
{
    QString name;        // as its section header writes it
    QString port;        // as written
    PortAddress address; // COMn, or the device path or network address
    QString folder;      // as written, or the unit's name
    bool recipesOnly = false;
    bool fast = false;
    int line = 0; // of its section header

    bool operator==(const SiteUnit&) const = default;
};

// The store: the units' pairs committed to a git repository in the site's root after each
// backup run, and pushed to a server. [Site] Store=git turns it on; the other keys need it.
struct SiteStoreSettings
{
    bool on = false;
    // Where to push: ssh://, https://, git://, file://, [user@]host:path or a path (made
    // absolute against the site file's folder); empty: the commits stay in the root.
    QString remote;
    QString branch; // as written, or made from the site's name (branchFromSiteName)
    QString author; // "Name <email>" as written; empty: "zcv site <user@host>"
    // For ssh: a private key and a known-hosts file, absolute; empty: the user's own setup.
    QString remoteKey;
    QString remoteKnownHosts;

    bool operator==(const SiteStoreSettings&) const = default;
};

struct Site
{
    QString name;
    QString filePath; // as given to readSiteFile
    // The units' folders go below this one: [Site] Folder resolved against the site file's
    // folder (that folder itself when Folder is empty or missing), absolute and cleaned.
    QString folder;
    int retries = 1;
    int jobs = 8;
    bool fast = false;
    SiteStoreSettings store;
    QList<SiteUnit> units; // in file order

    // Where unit's files go below root: root/unit.folder, or unit.folder itself when it is
    // absolute; cleaned.
    QString unitFolder(const SiteUnit& unit, const QString& root) const;

    bool operator==(const Site&) const = default;
};

// Reads and checks the site file at path. A file that cannot be read fails as BadFile ("cannot
// read <path>: <reason>"). A file that is wrong (a line, key or value it cannot take, a unit
// without Port, two units on one port or in one folder, no unit at all) is refused before
// anything starts: a failure of kind Usage, "<path>:<line>: <what>" naming the first fault.
Result<Site> readSiteFile(const QString& path);
// Its first part: the file's text, decoded, or why it cannot be read or is too large (the same
// failures).
Result<QString> readSiteFileText(const QString& path);

} // namespace zcv
