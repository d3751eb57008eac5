// zcv-sim: a virtual Zelto-Control V on a pseudo-terminal. Prints the device path on its first
// line, then answers the utility like the controller until it is stopped.

#include "PtyLine.h"
#include "SimOptions.h"
#include "SimTrace.h"
#include "StateSaver.h"
#include "Unit.h"

#include "version/VersionReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <variant>

namespace {

// Each is a connected socket pair: the signal handler writes to end 0 and a notifier in the event
// loop watches end 1. They are global because a signal handler is passed nothing but the signal
// number.
int signalPipe[2];
int letGoPipe[2];

// A signal handler may call only async-signal-safe functions. write() is one, Qt's are not, so the
// byte carries the request over to the event loop.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

void onLetGo(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(letGoPipe[0], &c, 1);
}

// SIGUSR1 lets the replies held by --hold-reply go.
void letRepliesGoOnSignal(QCoreApplication& app, zsim::PtyLine& line)
{
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, letGoPipe);
    auto* notifier = new QSocketNotifier(letGoPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &line, [&line] {
        char c = 0;
        // The byte has to be taken out, or the notifier would fire again and again. If several
        // wait, each activation takes one.
        [[maybe_unused]] const auto n = ::read(letGoPipe[1], &c, 1);
        line.letHeldRepliesGo();
    });
    // Installed after the socket pair exists; before that letGoPipe[0] is 0, and the handler would
    // write to standard input's descriptor.
    std::signal(SIGUSR1, onLetGo);
}

void quitOnSignals(QCoreApplication& app)
{
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    // The byte is left unread, since the first activation already ends the event loop.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);
}

// Writes on the calling thread, so that main can turn a failure into exit status 1. Saves made
// while the line is running go through StateSaver instead.
bool saveState(const zsim::UnitState& state, const QString& path)
{
    QString error;
    if (!zsim::StateSaver::writeWhole(path, state.toJson(), &error)) {
        std::fprintf(stderr, "zcv-sim: cannot save %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

// The order of the steps matters: requests that only print or write a file return before a device
// is opened, the line opens before the trace notes its path, and the path is printed once the link
// to it exists.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zcv-sim"));

    const auto parsed = zsim::parseSimOptions(QCoreApplication::arguments());
    if (const auto* stop = std::get_if<zsim::SimExit>(&parsed)) {
        std::fputs(qPrintable(stop->text), stop->status == 0 ? stdout : stderr);
        return stop->status;
    }
    const zsim::SimConfig& config = std::get<zsim::SimConfig>(parsed);
    if (config.printVersion) {
        std::printf("%s\n", qPrintable(zcv::versionReport(QStringLiteral("zcv-sim"))));
        return 0;
    }
    if (!config.writeStatePath.isEmpty()) {
        return saveState(config.unit.state, config.writeStatePath) ? 0 : 1;
    }

    // A new state file shows the unit as it starts, before anything is written to it.
    const QString& statePath = config.statePath;
    // An existing file is not overwritten here. A new one that cannot be written ends the program
    // now rather than showing up at the first save.
    if (!statePath.isEmpty() && !QFile::exists(statePath) &&
        !saveState(config.unit.state, statePath)) {
        return 1;
    }

    zsim::Unit unit(config.unit);
    unit.flashOptions() = config.flash;
    std::unique_ptr<zsim::SimTrace> wireTrace; // outlives the line that writes to it
    zsim::PtyLine line(unit, config.unit.charTimeUs);
    if (!line.open()) {
        std::fprintf(stderr, "zcv-sim: %s\n", qPrintable(line.error()));
        return 1;
    }
    if (!config.tracePath.isEmpty()) {
        wireTrace = std::make_unique<zsim::SimTrace>(config.tracePath);
        if (!wireTrace->begin()) {
            std::fprintf(stderr, "zcv-sim: cannot write %s: %s\n", qPrintable(config.tracePath),
                         qPrintable(wireTrace->error()));
            return 1;
        }
        wireTrace->event(QStringLiteral("device %1").arg(line.devicePath()));
        line.setTrace(wireTrace.get());
    }
    line.setVanishAfterMs(config.vanishAfterMs);
    // Comes before the path is printed: SIGUSR1 ends a process that has no handler for it, and a
    // script may send it as soon as it has read the path.
    letRepliesGoOnSignal(app, line);
    QObject::connect(&line, &zsim::PtyLine::vanished, &app, &QCoreApplication::quit);
    const QString& linkPath = config.linkPath;
    if (!linkPath.isEmpty()) {
        // QFile::link does not replace an existing name, so a link left by an earlier run has to
        // go first.
        QFile::remove(linkPath);
        if (!QFile::link(line.devicePath(), linkPath)) {
            std::fprintf(stderr, "zcv-sim: cannot link %s to %s\n", qPrintable(linkPath),
                         qPrintable(line.devicePath()));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(line.devicePath()));
    // Standard output into a pipe is buffered in blocks; without the flush a waiting reader would
    // not get the path yet.
    std::fflush(stdout);

    quitOnSignals(app);
    // Saved beside the line, which goes on answering while the disk is slow.
    std::optional<zsim::StateSaver> saver;
    if (!statePath.isEmpty()) {
        saver.emplace(statePath);
    }
    int savedWrites = 0;
    // Compares counts, not contents: three writes accepted between two calls lead to one save.
    // toJson() runs on this thread, so the saver's thread never touches the unit.
    const auto saveIfChanged = [&] {
        if (saver && unit.writesAccepted() != savedWrites) {
            savedWrites = unit.writesAccepted();
            saver->save(unit.state().toJson());
        }
    };
    QObject::connect(&line, &zsim::PtyLine::heard, &app, saveIfChanged);

    const int status = app.exec();
    // Picks up writes accepted since the last check. The saver's destructor, run as main returns,
    // waits until they are written.
    saveIfChanged();
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
    }
    return status;
}
