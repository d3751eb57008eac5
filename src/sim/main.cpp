// zcv-sim: a virtual Zelto-Control V on a pseudo-terminal. Prints the device path on its first
// line, then answers the utility like the controller until it is stopped.

#include "PtyLine.h"
#include "Unit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2];

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

void quitOnSignals(QCoreApplication& app)
{
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zcv-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A virtual Zelto-Control V on a pseudo-terminal. Prints the device path on the first "
        "line of its output, then answers on it like the controller until stopped."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Also make <path> a link to the device."),
                                  QStringLiteral("path"));
    const QCommandLineOption ident(QStringLiteral("ident"),
                                   QStringLiteral("Identification line the unit answers \"*3\" with."),
                                   QStringLiteral("text"));
    const QCommandLineOption earlier(QStringLiteral("earlier"),
                                     QStringLiteral("Be a unit of the earlier generation."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption busy(QStringLiteral("busy"),
                                  QStringLiteral("Answer \"?10\" to the first <n> requests."),
                                  QStringLiteral("n"));
    const QCommandLineOption noCr(QStringLiteral("no-cr"),
                                  QStringLiteral("Send replies without their CR."));
    const QCommandLineOption crlf(QStringLiteral("crlf"), QStringLiteral("End replies in CR LF."));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Start every reply <ms> milliseconds late."),
                                   QStringLiteral("ms"));
    const QCommandLineOption charTime(
        QStringLiteral("char-us"),
        QStringLiteral("Microseconds one character takes on the line (default 1042, 9600 baud)."),
        QStringLiteral("us"), QStringLiteral("1042"));
    parser.addOptions({link, ident, earlier, silent, busy, noCr, crlf, delay, charTime});
    parser.process(app);

    zsim::UnitOptions options;
    options.ident = parser.isSet(earlier) ? zsim::EarlierIdent : zsim::CurrentIdent;
    if (parser.isSet(ident)) {
        options.ident = parser.value(ident).toLatin1();
    }
    options.faults.silent = parser.isSet(silent);
    options.faults.busyReplies = parser.value(busy).toInt();
    options.faults.noTerminator = parser.isSet(noCr);
    options.faults.crlf = parser.isSet(crlf);
    options.faults.replyDelayMs = parser.value(delay).toLongLong();

    zsim::Unit unit(options);
    zsim::PtyLine line(unit, parser.value(charTime).toLongLong());
    if (!line.open()) {
        std::fprintf(stderr, "zcv-sim: %s\n", qPrintable(line.error()));
        return 1;
    }
    const QString linkPath = parser.value(link);
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
        if (!QFile::link(line.devicePath(), linkPath)) {
            std::fprintf(stderr, "zcv-sim: cannot link %s to %s\n", qPrintable(linkPath),
                         qPrintable(line.devicePath()));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(line.devicePath()));
    std::fflush(stdout);

    quitOnSignals(app);
    const int status = app.exec();
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
    }
    return status;
}
