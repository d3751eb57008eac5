#include "BackupFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace zcv {

QStringList backupDrives()
{
    // Kernel and runtime file systems hold no backups.
    static const QSet<QByteArray> pseudo{
        "proc",    "sysfs",       "devpts",   "cgroup", "cgroup2",  "mqueue",  "debugfs",
        "tracefs", "securityfs",  "pstore",   "bpf",    "configfs", "fusectl", "hugetlbfs",
        "autofs",  "binfmt_misc", "devtmpfs", "nsfs",   "efivarfs", "squashfs"};
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !pseudo.contains(volume.fileSystemType())) {
            drives.append(QDir::toNativeSeparators(volume.rootPath()));
        }
    }
    drives.sort();
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (!drives.contains(home)) {
        drives.append(home);
    }
    return drives;
}

bool canOpenFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

NewFolder createNewFolder(const QString& openFolder, const QString& name)
{
    if (name.isEmpty()) {
        return {{}, QStringLiteral("Please enter a directory name in the box provided")};
    }
    const QString path = QDir(openFolder).filePath(name);
    // One folder only: its parent must exist, and a folder that exists already is an error.
    if (!QDir(openFolder).mkdir(name)) {
        return {{}, QStringLiteral("Error creating directory. Please check")};
    }
    return {QDir::toNativeSeparators(QDir::cleanPath(path)), {}};
}

} // namespace zcv
