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

Result<QString> createNewFolder(const QString& openFolder, const QString& name)
{
    if (name.isEmpty()) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("Please enter a directory name in the box provided")};
    }
    // Only a folder directly below the open one: a path from the root, one that climbs out
    // with "..", or one further down would put the backup where the user did not look.
    const QString open = QDir::cleanPath(QDir(openFolder).absolutePath());
    const QString relative = QDir::fromNativeSeparators(name);
    const QString path = QDir::cleanPath(open + QLatin1Char('/') + relative);
    const bool directlyBelow = !QDir::isAbsolutePath(relative) && path != open &&
                               QDir::cleanPath(QFileInfo(path).absolutePath()) == open;
    // One folder only: a folder that exists already is an error.
    if (!directlyBelow || !QDir().mkdir(path)) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("Error creating directory. Please check")};
    }
    return QDir::toNativeSeparators(path);
}

} // namespace zcv
