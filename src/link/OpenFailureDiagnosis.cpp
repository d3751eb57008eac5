#include "OpenFailureDiagnosis.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include "DeviceHolders.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zcv {
namespace {

#ifdef Q_OS_UNIX

void setHolder(OpenFailure& failure, const DeviceHolder& holder)
{
    failure.holder = holder.program;
    failure.holderPid = holder.pid;
}

// The group whose members may read and write the device, or nothing when its rights give no
// group both.
QString groupThatMayOpen(const QString& device)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0 ||
        (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        return {};
    }
    const group* g = ::getgrgid(info.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(info.st_gid);
}

QString userName()
{
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
}

// Whether this user may read and write the device by its access rights.
bool mayOpen(const QString& device)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(device).constData(), R_OK | W_OK, AT_EACCESS) ==
           0;
}

// Qt locks every device it opens through a lock file in the first of these folders it may
// write; when there is none, it cannot open any device.
bool lockFolderWritable()
{
    for (const QString& folder : deviceholders::standardLockFolders()) {
        if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

#endif

} // namespace

OpenFailure diagnoseOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                const QString& systemText)
{
    OpenFailure failure;
    failure.systemText = systemText;
    // Elsewhere a port name ("COM3") is no path to look for.
    bool missing = error == QSerialPort::DeviceNotFoundError;
#ifdef Q_OS_UNIX
    missing = missing || !QFileInfo::exists(device);
#endif
    if (missing) {
        failure.kind = OpenFailure::NoSuchDevice;
        return failure;
    }
    if (error != QSerialPort::PermissionError) {
        return failure;
    }
#ifdef Q_OS_UNIX
    if (const auto holder =
            deviceholders::lockHolder(device, deviceholders::standardLockFolders())) {
        failure.kind = OpenFailure::Busy;
        setHolder(failure, *holder);
        return failure;
    }
    if (!mayOpen(device)) {
        failure.kind = OpenFailure::PermissionDenied;
        failure.group = groupThatMayOpen(device);
        failure.user = userName();
        return failure;
    }
    if (!lockFolderWritable()) {
        return failure; // the system's own words say it best
    }
    // The rights allow it and nobody's lock file names it: another program has it open for
    // itself alone (a modem manager, say).
    failure.kind = OpenFailure::Busy;
    if (const auto holder = deviceholders::openHolder(QFileInfo(device).canonicalFilePath())) {
        setHolder(failure, *holder);
    }
#else
    // Windows gives a port to one program at a time and says "access denied" to the others.
    Q_UNUSED(device);
    failure.kind = OpenFailure::Busy;
#endif
    return failure;
}

} // namespace zcv
