// zcv-sim: a virtual Zelto-Control V on a pseudo-terminal. Prints the device path on its first
// line, then answers the utility like the controller until it is stopped.

#include "PtyLine.h"
#include "SimTrace.h"
#include "Unit.h"

#include "version/VersionReport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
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

bool saveState(const zsim::UnitState& state, const QString& path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(state.toJson()) < 0 || !f.commit()) {
        std::fprintf(stderr, "zcv-sim: cannot save %s: %s\n", qPrintable(path),
                     qPrintable(f.errorString()));
        return false;
    }
    return true;
}

// "3:2000" into its two numbers; an option that is not set leaves them alone.
template <typename Number>
bool linePair(const QCommandLineParser& parser, const QCommandLineOption& option, int* line,
              Number* second)
{
    if (!parser.isSet(option)) {
        return true;
    }
    const QStringList parts = parser.value(option).split(QLatin1Char(':'));
    bool lineOk = false;
    bool secondOk = false;
    if (parts.size() == 2) {
        *line = parts[0].toInt(&lineOk);
        *second = Number(parts[1].toLongLong(&secondOk));
    }
    if (!lineOk || !secondOk || *line < 1) {
        std::fprintf(stderr, "zcv-sim: --%s wants line:number, not %s\n",
                     qPrintable(option.names().first()), qPrintable(parser.value(option)));
        return false;
    }
    return true;
}

// The option text with C escapes (\\, \r, \n, \xHH) turned into their bytes.
QByteArray unescaped(const QString& text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out.append(in[i]);
            continue;
        }
        const char c = in[++i];
        if (c == 'r') {
            out.append('\r');
        } else if (c == 'n') {
            out.append('\n');
        } else if (c == 'x' && i + 2 < in.size()) {
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// "read:20" into a reply delay for that kind of command.
bool addKindDelay(zsim::Faults& faults, const QString& text)
{
    static const QMap<QString, zsim::CommandKind> kinds{{"ident", zsim::CommandKind::Identify},
                                                        {"read", zsim::CommandKind::Read},
                                                        {"write", zsim::CommandKind::Write},
                                                        {"mixlog", zsim::CommandKind::MixLog}};
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    const qint64 ms = parts.value(1).toLongLong(&ok);
    if (parts.size() != 2 || !kinds.contains(parts[0]) || !ok || ms < 0) {
        return false;
    }
    faults.kindDelayMs.insert(kinds.value(parts[0]), ms);
    return true;
}

// "3:19=-1500" sets parameter 19 of recipe 3; recipe 0 is the system.
bool setStateValue(zsim::UnitState& state, const QString& text)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QStringList where = text.left(equals).split(QLatin1Char(':'));
    bool recipeOk = false;
    bool parameterOk = false;
    const int recipe = where.value(0).toInt(&recipeOk);
    const int parameter = where.value(1).toInt(&parameterOk);
    if (equals < 0 || where.size() != 2 || !recipeOk || !parameterOk || recipe < 0 ||
        recipe > state.recipes.size()) {
        return false;
    }
    const QByteArray value = text.mid(equals + 1).toLatin1();
    if (recipe == 0) {
        state.system[parameter] = value;
    } else {
        state.recipes[recipe - 1][parameter] = value;
    }
    return true;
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
    const QCommandLineOption version(
        QStringLiteral("version"),
        QStringLiteral("Print the version and the source revision, then exit."));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Also make <path> a link to the device."),
                                  QStringLiteral("path"));
    const QCommandLineOption ident(
        QStringLiteral("ident"),
        QStringLiteral("Identification line the unit answers \"*3\" with."),
        QStringLiteral("text"));
    const QCommandLineOption earlier(QStringLiteral("earlier"),
                                     QStringLiteral("Be a unit of the earlier generation."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption busy(QStringLiteral("busy"),
                                  QStringLiteral("Answer \"?10\" to the first <n> requests."),
                                  QStringLiteral("n"));
    const QCommandLineOption busyIdentFrom(
        QStringLiteral("busy-ident-from"),
        QStringLiteral("Answer \"?10\" to the <n>th \"*3\" and every one after it."),
        QStringLiteral("n"));
    const QCommandLineOption noCr(QStringLiteral("no-cr"),
                                  QStringLiteral("Send replies without their CR."));
    const QCommandLineOption crlf(QStringLiteral("crlf"),
                                  QStringLiteral("End replies and mix log records in CR LF."));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Start every reply <ms> milliseconds late."),
                                   QStringLiteral("ms"));
    const QCommandLineOption delayFor(
        QStringLiteral("delay-for"),
        QStringLiteral("Start the replies to one kind of command <ms> milliseconds late: ident "
                       "(\"*3\"), read, write or mixlog, as in read:20. May be repeated."),
        QStringLiteral("kind:ms"));
    const QCommandLineOption recovery(
        QStringLiteral("recovery-ms"),
        QStringLiteral("Drop, unanswered, a command line that arrives less than <ms> milliseconds "
                       "after the end of the last reply."),
        QStringLiteral("ms"));
    const QCommandLineOption setValue(
        QStringLiteral("set"),
        QStringLiteral("Set one value of the unit's settings: recipe (0: system), parameter and "
                       "value, as in 3:19=-1500 or 0:104=4321. May be repeated."),
        QStringLiteral("r:p=value"));
    const QCommandLineOption charTime(
        QStringLiteral("char-us"),
        QStringLiteral("Microseconds one character takes on the line (default 1042, 9600 baud)."),
        QStringLiteral("us"), QStringLiteral("1042"));
    const QCommandLineOption recipes(QStringLiteral("recipes"),
                                     QStringLiteral("Recipes 1 to <n> exist (default 10)."),
                                     QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption state(
        QStringLiteral("state"),
        QStringLiteral("Load the unit's settings from <file> when it exists, and save them there "
                       "after every accepted write and on exit."),
        QStringLiteral("file"));
    const QCommandLineOption writeState(
        QStringLiteral("write-state"),
        QStringLiteral("Write the unit's settings to <file> and exit."), QStringLiteral("file"));
    const QCommandLineOption failAt(
        QStringLiteral("fail-at"),
        QStringLiteral("Fail one parameter command: R or W, recipe (0: system), parameter and "
                       "busy or silent, as in R:3:19:busy; or acknowledge a write without storing "
                       "it, as in W:3:19:unstored. May be repeated."),
        QStringLiteral("fault"));
    const QCommandLineOption mixLog(
        QStringLiteral("mix-log"),
        QStringLiteral("Answer \"*4\" with the records of <file>, one a line."),
        QStringLiteral("file"));
    const QCommandLineOption mixLogRecords(
        QStringLiteral("mix-log-records"),
        QStringLiteral("Answer \"*4\" with <n> generated records of about 90 characters each "
                       "(default 20)."),
        QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption mixLogEmptyCells(
        QStringLiteral("mix-log-empty-cells"),
        QStringLiteral("Leave a few cells of the generated records empty: Final % of every 4th "
                       "batch, Total Water of every 5th, Calc Target % of every 6th."));
    const QCommandLineOption bootMs(
        QStringLiteral("boot-ms"),
        QStringLiteral("Milliseconds from the flash update until the new firmware answers "
                       "(default 6000)."),
        QStringLiteral("ms"), QStringLiteral("6000"));
    const QCommandLineOption flashFault(
        QStringLiteral("flash-fault"),
        QStringLiteral("Fail one step of the upgrade mode: hello, type, erase, update or a record "
                       "number, and silent, wrong or bad-check, as in 3:wrong. May be repeated."),
        QStringLiteral("fault"));
    const QCommandLineOption rebootIdent(
        QStringLiteral("reboot-ident"),
        QStringLiteral("After an upgrade, answer \"*3\" with <text> instead of the image's "
                       "version."),
        QStringLiteral("text"));
    const QCommandLineOption vanishAfterLines(
        QStringLiteral("vanish-after-lines"),
        QStringLiteral("Answer <n> command lines, then vanish at the next one: the device is "
                       "closed as if unplugged, and the simulator exits."),
        QStringLiteral("n"));
    const QCommandLineOption vanishAfterMs(
        QStringLiteral("vanish-after-ms"),
        QStringLiteral("Vanish <ms> milliseconds after the first byte heard (also in upgrade "
                       "mode)."),
        QStringLiteral("ms"));
    const QCommandLineOption noise(
        QStringLiteral("noise"),
        QStringLiteral("Put the bytes of <text> on the line in front of every reply (C escapes "
                       "such as \\x7f are understood)."),
        QStringLiteral("text"));
    const QCommandLineOption cutReply(
        QStringLiteral("cut-reply-at"),
        QStringLiteral("Cut the reply to command line <line> (1: the first heard) after <chars> "
                       "characters, as in 3:2; the rest never comes."),
        QStringLiteral("line:chars"));
    const QCommandLineOption stall(
        QStringLiteral("stall"),
        QStringLiteral("Answer command line <line> (1: the first heard) <ms> milliseconds late, "
                       "as in 3:2000."),
        QStringLiteral("line:ms"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write every byte heard and sent, with its time, to <file> (\">\" is what "
                       "the simulator sends; the password is masked)."),
        QStringLiteral("file"));
    parser.addOptions({version, link, ident, earlier, silent, busy, busyIdentFrom, noCr, crlf,
                       delay, charTime, recipes, state, writeState, failAt, mixLog, mixLogRecords,
                       bootMs, flashFault, rebootIdent, vanishAfterLines, vanishAfterMs, noise,
                       cutReply, stall, trace});
    parser.addOptions({delayFor, recovery, setValue, mixLogEmptyCells});
    parser.process(app);
    if (parser.isSet(version)) {
        std::printf("%s\n", qPrintable(zcv::versionReport(QStringLiteral("zcv-sim"))));
        return 0;
    }

    zsim::UnitOptions options;
    options.state =
        zsim::UnitState::makeDefault(!parser.isSet(earlier), parser.value(recipes).toInt());
    const QString statePath = parser.value(state);
    if (!statePath.isEmpty() && QFile::exists(statePath)) {
        QFile f(statePath);
        QString error;
        if (!f.open(QIODevice::ReadOnly) ||
            !zsim::UnitState::fromJson(f.readAll(), options.state, &error)) {
            std::fprintf(stderr, "zcv-sim: cannot load %s: %s\n", qPrintable(statePath),
                         qPrintable(error.isEmpty() ? f.errorString() : error));
            return 1;
        }
    }
    for (const QString& text : parser.values(setValue)) {
        if (!setStateValue(options.state, text)) {
            std::fprintf(stderr,
                         "zcv-sim: --set wants recipe:parameter=value for an existing recipe "
                         "(0: system), not %s\n",
                         qPrintable(text));
            return 2;
        }
    }
    if (parser.isSet(ident)) {
        options.state.ident = parser.value(ident).toLatin1();
    }
    options.faults.silent = parser.isSet(silent);
    options.faults.busyReplies = parser.value(busy).toInt();
    options.faults.busyIdentFrom = parser.value(busyIdentFrom).toInt();
    options.faults.noTerminator = parser.isSet(noCr);
    options.faults.crlf = parser.isSet(crlf);
    options.faults.replyDelayMs = parser.value(delay).toLongLong();
    for (const QString& text : parser.values(delayFor)) {
        if (!addKindDelay(options.faults, text)) {
            std::fprintf(stderr, "zcv-sim: --delay-for wants ident|read|write|mixlog:ms, not %s\n",
                         qPrintable(text));
            return 2;
        }
    }
    options.faults.recoveryMs = parser.value(recovery).toLongLong();
    options.charTimeUs = parser.value(charTime).toLongLong();
    options.faults.vanishAfterLines = parser.value(vanishAfterLines).toInt();
    options.faults.noise = unescaped(parser.value(noise));
    if (!linePair(parser, cutReply, &options.faults.cutLine, &options.faults.cutChars) ||
        !linePair(parser, stall, &options.faults.stallLine, &options.faults.stallMs)) {
        return 2;
    }
    for (const QString& text : parser.values(failAt)) {
        const QStringList parts = text.split(QLatin1Char(':'));
        const bool unstored = parts.size() == 4 && parts[0] == "W" && parts[3] == "unstored";
        if (parts.size() != 4 || (parts[0] != "R" && parts[0] != "W") ||
            (parts[3] != "busy" && parts[3] != "silent" && !unstored)) {
            std::fprintf(stderr,
                         "zcv-sim: --fail-at wants R|W:recipe:parameter:busy|silent or "
                         "W:recipe:parameter:unstored, not %s\n",
                         qPrintable(text));
            return 2;
        }
        options.faults.at.append({parts[0].at(0).toLatin1(), parts[1].toInt(), parts[2].toInt(),
                                  unstored             ? zsim::CommandFault::Unstored
                                  : parts[3] == "busy" ? zsim::CommandFault::Busy
                                                       : zsim::CommandFault::Silent});
    }
    if (parser.isSet(mixLog)) {
        QString error;
        if (!zsim::loadMixLog(parser.value(mixLog), options.mixLog, &error)) {
            std::fprintf(stderr, "zcv-sim: cannot read %s: %s\n", qPrintable(parser.value(mixLog)),
                         qPrintable(error));
            return 1;
        }
    } else {
        options.mixLog =
            zsim::makeMixLog(parser.value(mixLogRecords).toInt(), parser.isSet(mixLogEmptyCells));
    }
    zsim::FlashOptions flash;
    flash.bootMs = parser.value(bootMs).toLongLong();
    flash.rebootIdent = parser.value(rebootIdent).toLatin1();
    for (const QString& text : parser.values(flashFault)) {
        zsim::FlashFault fault;
        if (!zsim::parseFlashFault(text, &fault)) {
            std::fprintf(stderr,
                         "zcv-sim: --flash-fault wants hello|type|erase|update|record number:"
                         "silent|wrong|bad-check, not %s\n",
                         qPrintable(text));
            return 2;
        }
        flash.faults.append(fault);
    }
    if (parser.isSet(writeState)) {
        return saveState(options.state, parser.value(writeState)) ? 0 : 1;
    }

    // A new state file shows the unit as it starts, before anything is written to it.
    if (!statePath.isEmpty() && !QFile::exists(statePath) && !saveState(options.state, statePath)) {
        return 1;
    }

    zsim::Unit unit(options);
    unit.flashOptions() = flash;
    std::unique_ptr<zsim::SimTrace> wireTrace; // outlives the line that writes to it
    zsim::PtyLine line(unit, parser.value(charTime).toLongLong());
    if (!line.open()) {
        std::fprintf(stderr, "zcv-sim: %s\n", qPrintable(line.error()));
        return 1;
    }
    if (parser.isSet(trace)) {
        wireTrace = std::make_unique<zsim::SimTrace>(parser.value(trace));
        if (!wireTrace->begin()) {
            std::fprintf(stderr, "zcv-sim: cannot write %s: %s\n", qPrintable(parser.value(trace)),
                         qPrintable(wireTrace->error()));
            return 1;
        }
        wireTrace->event(QStringLiteral("device %1").arg(line.devicePath()));
        line.setTrace(wireTrace.get());
    }
    line.setVanishAfterMs(parser.value(vanishAfterMs).toLongLong());
    QObject::connect(&line, &zsim::PtyLine::vanished, &app, &QCoreApplication::quit);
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
    int savedWrites = 0;
    const auto saveIfChanged = [&] {
        if (!statePath.isEmpty() && unit.writesAccepted() != savedWrites) {
            savedWrites = unit.writesAccepted();
            saveState(unit.state(), statePath);
        }
    };
    QObject::connect(&line, &zsim::PtyLine::heard, &app, saveIfChanged);

    const int status = app.exec();
    saveIfChanged();
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
    }
    return status;
}
