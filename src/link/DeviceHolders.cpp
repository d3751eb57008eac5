#include "DeviceHolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace zcv::deviceholders {
namespace {

// A lock file or a command line is a few dozen bytes; nothing longer is read.
constexpr qint64 ReadBound = 4096;

qint64 ownPid()
{
    return ::getpid();
}

bool alive(qint64 pid)
{
    // EPERM: the process is there but belongs to someone else.
    return pid > 0 && pid != ownPid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QByteArray readBounded(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(ReadBound) : QByteArray();
}

// The program's name: the file name of its first argument, as the kernel's own name is cut at
// 15 characters; else the kernel's name; else what the lock file says.
QString programOf(qint64 pid, const QString& fallback)
{
    const QByteArray arg0 =
        readBounded(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0').value(0);
    if (!arg0.isEmpty()) {
        return QFileInfo(QString::fromLocal8Bit(arg0)).fileName();
    }
    const QByteArray comm = readBounded(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed();
    return comm.isEmpty() ? fallback : QString::fromLocal8Bit(comm);
}

// Qt's lock file name of a device: the path without "/dev/", every "/" made "_".
QString qtLockName(const QString& path)
{
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

} // namespace

std::optional<qint64> lockFilePid(const QByteArray& content)
{
    bool ok = false;
    const qint64 pid = content.left(64).split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

QStringList lockFileNames(const QString& path, const QString& resolvedPath)
{
    QStringList names{qtLockName(path), qtLockName(resolvedPath),
                      QStringLiteral("LCK..") + QFileInfo(resolvedPath).fileName()};
    names.removeDuplicates();
    return names;
}

std::optional<DeviceHolder> lockHolder(const QString& path, const QStringList& lockFolders)
{
    const QString resolvedPath = QFileInfo(path).canonicalFilePath();
    const QStringList names = lockFileNames(path, resolvedPath.isEmpty() ? path : resolvedPath);
    QStringList seenFolders;
    for (const QString& folder : lockFolders) {
        // /var/lock is often a link to /run/lock: each real folder once.
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || seenFolders.contains(real)) {
            continue;
        }
        seenFolders.append(real);
        for (const QString& name : names) {
            const QByteArray content = readBounded(QDir(real).filePath(name));
            const std::optional<qint64> pid = lockFilePid(content);
            if (pid && alive(*pid)) {
                const QString lockApp =
                    QString::fromLocal8Bit(content.split('\n').value(1).trimmed());
                return DeviceHolder{*pid, programOf(*pid, lockApp)};
            }
        }
    }
    return std::nullopt;
}

std::optional<DeviceHolder> openHolder(const QString& resolvedPath)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == ownPid()) {
            continue;
        }
        // Only the processes whose open files the user may read are seen.
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        for (const QString& fd :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == resolvedPath) {
                return DeviceHolder{pid, programOf(pid, QString())};
            }
        }
    }
    return std::nullopt;
}

QStringList standardLockFolders()
{
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/run/lock"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp")};
}

} // namespace zcv::deviceholders
