#pragma once

#include <QString>

namespace zcv {

// Where the programs keep config.ini and find help.txt. Two layouts:
// - run from its own folder (a build folder or an unpacked copy): both beside the program;
// - installed by the package, which alone puts a marker file into the shared data folder
//   (<programs>/../share/<package>): config.ini in each user's configuration folder,
//   help.txt in the shared data folder.
// The rule for config.ini, first match wins:
//   1. a config.ini beside the program: that one;
//   2. the package's marker, or a program folder that cannot be written: the user's folder;
//   3. otherwise beside the program.
// The marker, not the folder's permissions, tells "installed", since root can write anywhere.
// help.txt is in the shared data folder when the marker is there, else beside the program.

// What the rule looks at.
struct ProgramSurroundings
{
    QString programFolder;              // the folder of the running program
    QString userConfigFolder;           // the user's settings folder; "" when there is none
    bool packageMarker = false;         // the package's marker is in the shared data folder
    bool configBesideProgram = false;   // programFolder holds a config.ini
    bool programFolderWritable = false; // a config.ini could be made in programFolder
};

struct ProgramFiles
{
    QString configPath;
    QString helpPath;

    bool operator==(const ProgramFiles&) const = default;
};

// The rule itself, on what it looks at; touches no file.
ProgramFiles programFilesFor(const ProgramSurroundings& around);

// The shared data folder of programs in programFolder (help.txt and the package's marker).
QString sharedDataFolderOf(const QString& programFolder);

// The user's settings folder: <configuration folder>/ZeltoControlVUtility, such as
// ~/.config/ZeltoControlVUtility. One name for all three programs.
QString userConfigFolder();

// What the rule looks at for programs in programFolder, read from the disk.
ProgramSurroundings surroundingsOf(const QString& programFolder);

// The files of the programs in programFolder. The folder of a user's config.ini may not exist
// yet: WriteIniValue makes it at the first write.
ProgramFiles programFilesIn(const QString& programFolder);

} // namespace zcv
