#include "ConsolePrompts.h"

#include <QFileInfo>

namespace zcv::cli {

void ConsolePrompts::show(const QString& text)
{
    // Message texts break their lines with CR, as the message boxes do.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    console_.error(lines);
}

void ConsolePrompts::inform(const QString& text)
{
    show(text);
    if (waitAfterMessages_) {
        // The end of input counts as Enter: nobody is there to press it.
        console_.ask(QStringLiteral("Press Enter to continue. "));
        if (!console_.readLine()) {
            console_.error(QString());
        }
    }
}

bool ConsolePrompts::confirmOkCancel(const QString& text)
{
    show(text);
    if (confirmAnswer_) {
        return *confirmAnswer_;
    }
    // Cancel is the default, as in the message box: only an explicit yes goes on.
    console_.ask(QStringLiteral("OK or Cancel? [Cancel] "));
    const std::optional<QString> line = console_.readLine();
    if (!line) {
        console_.error(QString());
        return false;
    }
    const QString answer = line->trimmed().toLower();
    return answer == QLatin1String("ok") || answer == QLatin1String("o") ||
           answer == QLatin1String("yes") || answer == QLatin1String("y");
}

QString ConsolePrompts::chooseOpenFile(const FileChoice& choice)
{
    if (openFile_.isEmpty()) {
        console_.error(QStringLiteral("zcv: no file to read was given"));
        return {};
    }
    // The open dialog offers only files that exist.
    if (choice.mustExist && !QFileInfo(openFile_).isFile()) {
        console_.error(QStringLiteral("zcv: %1: no such file").arg(openFile_));
        return {};
    }
    return openFile_;
}

QString ConsolePrompts::chooseSaveFile(const FileChoice&)
{
    if (saveFile_.isEmpty()) {
        console_.error(QStringLiteral("zcv: no file to write was given"));
    }
    return saveFile_;
}

} // namespace zcv::cli
