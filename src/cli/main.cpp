// zcv: the Zelto-Control V utility on the command line.

#include "Zcv.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zcv"));

    // The settings file is the desktop program's: config.ini in the program's folder.
    zcv::cli::CliEnvironment env{
        zcv::cli::Console::standard(),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("config.ini"))};
    return zcv::cli::runZcv(app.arguments().mid(1), env);
}
