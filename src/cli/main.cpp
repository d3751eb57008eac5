// zcv: the Zelto-Control V utility on the command line.

#include "Zcv.h"

#include "app/ProgramFiles.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zcv"));

    // The settings file is the desktop program's: beside the program, or the user's when installed.
    zcv::cli::CliEnvironment env{
        zcv::cli::Console::standard(),
        zcv::programFilesIn(QCoreApplication::applicationDirPath()).configPath};
    return zcv::cli::runZcv(app.arguments().mid(1), env);
}
