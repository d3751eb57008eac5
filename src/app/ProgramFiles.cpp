/*
 * Works out where config.ini and help.txt lie for a program folder. programFilesIn runs both
 * steps: surroundingsOf reads the facts from the disk, then programFilesFor decides from those
 * facts alone. Both take the shared folder from sharedDataFolderOf, so the marker and the help
 * file are sought in the same place.
 */
#include "ProgramFiles.h"

#include "version/ProgramInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zcv {
namespace {

const QString ConfigName = QStringLiteral("config.ini");
const QString HelpName = QStringLiteral("help.txt");

QString pathIn(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

} // namespace

ProgramFiles programFilesFor(const ProgramSurroundings& around)
{
    // Without a user folder the program's folder is used, even when the marker is there or the
    // folder cannot be written.
    const bool inUserFolder = !around.configBesideProgram && !around.userConfigFolder.isEmpty() &&
                              (around.packageMarker || !around.programFolderWritable);
    return {pathIn(inUserFolder ? around.userConfigFolder : around.programFolder, ConfigName),
            pathIn(around.packageMarker ? sharedDataFolderOf(around.programFolder)
                                        : around.programFolder,
                   HelpName)};
}

QString sharedDataFolderOf(const QString& programFolder)
{
    return QDir::cleanPath(QDir(programFolder).filePath(QLatin1String(SharedDataFromPrograms)));
}

QString userConfigFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty base must stay empty, since QDir would take it as the current folder.
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(SettingsFolderName));
}

ProgramSurroundings surroundingsOf(const QString& programFolder)
{
    const QString marker =
        QDir(sharedDataFolderOf(programFolder)).filePath(QLatin1String(PackageMarkerName));
    // The values follow the order of the struct's fields; the three bools could be swapped without
    // a compile error.
    return {programFolder, userConfigFolder(), QFileInfo(marker).isFile(),
            QFileInfo(QDir(programFolder).filePath(ConfigName)).isFile(),
            QFileInfo(programFolder).isWritable()};
}

ProgramFiles programFilesIn(const QString& programFolder)
{
    return programFilesFor(surroundingsOf(programFolder));
}

} // namespace zcv
