#include "Console.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

namespace zcv::cli {

Console::Console(QIODevice& in, QIODevice& out, QIODevice& err) : in_(in), out_(out), err_(err) {}

Console& Console::standard()
{
    static QFile in;
    static QFile out;
    static QFile err;
    static const bool opened = in.open(stdin, QIODevice::ReadOnly) &&
                               out.open(stdout, QIODevice::WriteOnly) &&
                               err.open(stderr, QIODevice::WriteOnly);
    Q_UNUSED(opened);
    static Console console(in, out, err);
    console.setErrorIsTerminal(isatty(fileno(stderr)) != 0);
    return console;
}

void Console::write(QIODevice& device, const QString& text)
{
    device.write(text.toLocal8Bit());
    if (auto* file = qobject_cast<QFile*>(&device)) {
        file->flush();
    }
}

void Console::print(const QString& line)
{
    // A job's status lines scroll up above the progress line, which stays on the screen: it
    // is drawn again at once below each new line.
    const QString shown = progress_;
    clearProgress();
    write(out_, line + QLatin1Char('\n'));
    showProgress(shown);
}

void Console::error(const QString& line)
{
    clearProgress();
    write(err_, line + QLatin1Char('\n'));
}

void Console::ask(const QString& text)
{
    clearProgress();
    write(err_, text);
}

void Console::showProgress(const QString& line)
{
    if (!showsProgress() || line.isEmpty() || line == progress_) {
        return;
    }
    if (!line.contains(QLatin1Char('\n')) && !progress_.contains(QLatin1Char('\n'))) {
        // Back to the line's start, the new text, and the rest of the old one erased.
        write(err_, QStringLiteral("\r%1\x1b[K").arg(line));
    } else {
        // A block of lines: the old one erased from its last line up, the new one drawn.
        clearProgress();
        write(err_, QString(line).replace(QLatin1String("\n"), QLatin1String("\x1b[K\n")) +
                        QLatin1String("\x1b[K"));
    }
    progress_ = line;
}

void Console::clearProgress()
{
    if (progress_.isEmpty()) {
        return;
    }
    QString erase = QStringLiteral("\r\x1b[K");
    for (qsizetype up = progress_.count(QLatin1Char('\n')); up > 0; --up) {
        erase += QStringLiteral("\x1b[A\x1b[K");
    }
    write(err_, erase);
    progress_.clear();
}

std::optional<QString> Console::readLine()
{
    // An empty result is the end of input; an empty line still carries its line end.
    QByteArray line = in_.readLine();
    if (line.isEmpty()) {
        return std::nullopt;
    }
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromLocal8Bit(line);
}

} // namespace zcv::cli
