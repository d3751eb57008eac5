#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zcv {

// A program that holds a serial device open.
struct DeviceHolder
{
    qint64 pid = 0;
    QString program; // "ModemManager", "zcv", "minicom"; empty when it cannot be read
};

// Finding out who holds a serial device, for telling the user what to stop. Works on what the
// system lets the user read: the lock files that serial programs leave (/var/lock/LCK..NAME,
// /run/lock) and the open files in /proc. Built on Unix only: Windows has neither, and says no
// more than "access denied" of a port that another program holds.
namespace deviceholders {

// The process id a lock file names: "pid\napp\nhost\n" as Qt writes it, or the pid in ASCII as
// the older serial programs write it. Nothing when the text names no process.
std::optional<qint64> lockFilePid(const QByteArray& content);

// The lock file names ("LCK..ttyUSB0") under which programs lock the device at path, for the
// path as given and as resolved (Qt replaces the "/" of "/dev/pts/3" by "_").
QStringList lockFileNames(const QString& path, const QString& resolvedPath);

// The live program, other than this one, whose lock file in one of the folders names the
// device. Stale lock files (of programs that have ended) are passed over.
std::optional<DeviceHolder> lockHolder(const QString& path, const QStringList& lockFolders);

// A live program, other than this one, that has the device open, found in /proc.
std::optional<DeviceHolder> openHolder(const QString& resolvedPath);

// The folders that serial programs keep their lock files in.
QStringList standardLockFolders();

} // namespace deviceholders
} // namespace zcv
