/*
 * Starts a program as a child process, gathers what it writes and how it ends in a record, and
 * prints that record when the test fails. Output comes in through signals of the process and, for
 * a pseudo-terminal, through a socket notifier, so waits have to keep the event loop going. Pieces
 * are stored in the order they arrive, and the report joins them into lines for each stream. A
 * program is started, waited for, and its record handed over by take(), which first stops whatever
 * still runs.
 */
#include "ProgramRun.h"

#include "WaitUntil.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace zcv::test {
namespace {

// A file shown with a failure is cut to its end beyond this many lines.
constexpr int ReportFileLines = 2000;

// An argument as a shell would need it.
QString reportQuoted(const QString& argument)
{
    // An empty argument is quoted as well, or it would not show in the command. An argument such
    // as it's becomes 'it'\''s'.
    const bool plain =
        !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('"');
        });
    if (plain) {
        return argument;
    }
    return QLatin1Char('\'') +
           QString(argument).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

// A line of output as text: control characters but the tab written as escapes, so that a
// carriage return or an escape sequence shows where it stands.
QString reportVisible(const QByteArray& line)
{
    QString text;
    for (const QChar c : QString::fromUtf8(line)) {
        if (c == QLatin1Char('\r')) {
            text += QStringLiteral("\\r");
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            // Two hexadecimal digits, filled with a zero: the escape character 27 shows as \x1b, a
            // bell as \x07.
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            text += c;
        }
    }
    return text;
}

QString reportFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QStringLiteral("%1: cannot be read (%2)\n").arg(path, f.errorString());
    }
    QList<QByteArray> lines = f.readAll().split('\n');
    // A final line feed leaves an empty item after the split: "a\nb\n" gives three items but
    // counts as two lines. An empty file counts as none.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    QString text = QStringLiteral("%1, %2 lines:\n").arg(path).arg(lines.size());
    if (lines.size() > ReportFileLines) {
        // Written before the list is shortened, as the number comes from its full size: of 2500
        // lines, the first 500 are left out.
        text += QStringLiteral("  (the first %1 left out)\n").arg(lines.size() - ReportFileLines);
        lines = lines.mid(lines.size() - ReportFileLines);
    }
    for (const QByteArray& line : lines) {
        text += QStringLiteral("  ") + reportVisible(line) + QLatin1Char('\n');
    }
    return text;
}

// Where the first whole line of a stream's bytes ends: at a line feed, and on a terminal also
// before a carriage return that begins the line anew (a progress line drawn again). The line's
// length and how many bytes go with it; -1 while no line is whole.
std::pair<qsizetype, qsizetype> reportLineEnd(const QByteArray& bytes, bool terminal)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            return {i, i + 1};
        }
        // A carriage return at the start belongs to the line it redraws and does not end one. From
        // "10%\r20%" the line "10%" is taken and "\r20%" stays, still open. In "ab\r\n" both end
        // characters go with the line, 4 bytes for a length of 2.
        if (terminal && bytes[i] == '\r' && i > 0) {
            if (i + 1 == bytes.size()) {
                break; // a line feed may follow
            }
            return {i, bytes[i + 1] == '\n' ? i + 2 : i};
        }
    }
    return {-1, 0};
}

// The files named by "--trace FILE" or "--trace=FILE", as zcv and zcv-sim take them.
QStringList traceFilesIn(const QStringList& arguments)
{
    const QString option = QStringLiteral("--trace");
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The option as the very last argument has no file after it and adds nothing.
        if (arguments[i] == option && i + 1 < arguments.size()) {
            files.append(arguments[i + 1]);
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            files.append(arguments[i].mid(option.size() + 1));
        }
    }
    return files;
}

QString reportSignalName(int signal)
{
    return QStringLiteral("signal %1, %2")
        .arg(signal)
        .arg(QString::fromLocal8Bit(strsignal(signal)));
}

} // namespace

Run::Run(Run&& other) noexcept
{
    *this = std::move(other);
}

Run& Run::operator=(Run&& other) noexcept
{
    exitCode = other.exitCode;
    signal = other.signal;
    timedOut = other.timedOut;
    out = std::move(other.out);
    err = std::move(other.err);
    terminal = std::move(other.terminal);
    elapsedMs = other.elapsedMs;
    command_ = std::move(other.command_);
    ending_ = std::move(other.ending_);
    pieces_ = std::move(other.pieces_);
    files_ = std::move(other.files_);
    // The duty to report moves along and is cleared in the source, so that one run is not shown
    // twice.
    shownOnFailure_ = std::exchange(other.shownOnFailure_, false);
    return *this;
}

Run::~Run()
{
    // Decided at destruction, so a run has to live until the checks on it are done; a check that
    // fails later does not show it.
    if (shownOnFailure_ && QTest::currentTestFailed()) {
        qInfo("%s", qPrintable(report()));
    }
}

void Run::showFile(const QString& path)
{
    if (!files_.contains(path)) {
        files_.append(path);
    }
}

void Run::add(Source source, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    pieces_.append({source, bytes});
    // The stream is decoded anew from all its bytes, because a UTF-8 character may be split
    // between two pieces; decoding each piece alone would spoil both halves.
    QByteArray all;
    for (const Piece& p : std::as_const(pieces_)) {
        if (p.source == source) {
            all += p.bytes;
        }
    }
    (source == Source::Out ? out : source == Source::Err ? err : terminal) = QString::fromUtf8(all);
}

void Run::note(const QString& text)
{
    // Goes among the pieces only, so notes stand between the output in the report while out, err
    // and terminal stay what the program wrote.
    pieces_.append({Source::Note, text.toUtf8()});
}

QString Run::report() const
{
    QString text = QStringLiteral("%1\n  %2; its output in the order it came (out: standard "
                                  "output, err: standard error, tty: the terminal):\n")
                       .arg(command_, ending_);
    // Each stream's lines as they were completed; a line still open at the end comes last.
    QByteArray open[3];
    // Indexed by the number of the piece's source, so this order has to match that of the Source
    // values. Notes are handled before the index is used.
    const char* names[3] = {"out", "err", "tty"};
    for (const Piece& p : pieces_) {
        if (p.source == Source::Note) {
            text += QStringLiteral("  --- %1\n").arg(QString::fromUtf8(p.bytes));
            continue;
        }
        const int s = int(p.source);
        // A line may come in parts: "ab" and then "c\n" show as the one line "abc", at the place
        // where the second part came.
        open[s] += p.bytes;
        for (auto [length, taken] = reportLineEnd(open[s], p.source == Source::Terminal);
             length >= 0;
             std::tie(length, taken) = reportLineEnd(open[s], p.source == Source::Terminal)) {
            text += QStringLiteral("  %1| %2\n")
                        .arg(QLatin1String(names[s]), reportVisible(open[s].left(length)));
            open[s].remove(0, taken);
        }
    }
    for (int s = 0; s < 3; ++s) {
        if (!open[s].isEmpty()) {
            text += QStringLiteral("  %1| %2 (no line end)\n")
                        .arg(QLatin1String(names[s]), reportVisible(open[s]));
        }
    }
    for (const QString& file : files_) {
        text += reportFile(file);
    }
    return text;
}

ShownOnFailure::~ShownOnFailure()
{
    if (QTest::currentTestFailed()) {
        for (const QString& file : std::as_const(files_)) {
            qInfo("%s", qPrintable(reportFile(file)));
        }
    }
}

ProgramRun::ProgramRun(const QString& program, const QStringList& arguments, RunOptions options)
    : program_(program), arguments_(arguments), options_(std::move(options))
{
    QStringList words{program};
    for (const QString& a : arguments) {
        words.append(reportQuoted(a));
    }
    run_.command_ = words.join(QLatin1Char(' '));
    run_.ending_ = QStringLiteral("not started");
    // Only the paths are kept here. The files are read when the report is made, so they must still
    // exist then.
    run_.files_ = traceFilesIn(arguments);
    process_.setProcessEnvironment(options_.environment);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { run_.add(Run::Source::Out, process_.readAllStandardOutput()); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { run_.add(Run::Source::Err, process_.readAllStandardError()); });
    QObject::connect(&process_, &QProcess::finished,
                     [this](int code, QProcess::ExitStatus status) { finished(code, status); });
}

ProgramRun::~ProgramRun()
{
    // The program has to end before the terminal is closed, since finished() still reads the
    // terminal's last output.
    stop();
    closeTerminal();
}

bool ProgramRun::start()
{
    // Set before anything can fail, so that a failed start is reported too.
    run_.shownOnFailure_ = true;
    if (options_.terminal != Terminal::None) {
        if (!openTerminal()) {
            run_.ending_ = QStringLiteral("not started: no pseudo-terminal (%1)")
                               .arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        const int slave = terminalSlave_;
        const bool both = options_.terminal == Terminal::BothStreams;
        // Runs in the child between fork and exec, where little more than plain system calls is
        // allowed, hence the captured copies. The descriptors made by dup2 stay open over exec,
        // although the slave itself is close-on-exec.
        process_.setChildProcessModifier([slave, both] {
            ::dup2(slave, STDERR_FILENO);
            if (both) {
                ::dup2(slave, STDOUT_FILENO);
            }
        });
    }
    clock_.start();
    process_.start(program_, arguments_);
    if (!process_.waitForStarted(options_.timeoutMs)) {
        run_.ending_ = QStringLiteral("did not start: %1").arg(process_.errorString());
        // A program that fails to start sends no finished signal; without this, later waits would
        // run to their time limit.
        ended_ = true;
        return false;
    }
    // A program that reads standard input sees its end at once instead of waiting for text that
    // never comes.
    process_.closeWriteChannel();
    run_.ending_ = QStringLiteral("still running");
    return true;
}

bool ProgramRun::running() const
{
    return process_.state() != QProcess::NotRunning && !ended_;
}

bool ProgramRun::waitFor(const std::function<bool()>& done, const QString& what, int timeoutMs)
{
    // Remembered before the wait, so that the note can tell a program that had already ended from
    // one that ended meanwhile.
    const bool ended = ended_;
    // The wait also stops when the program ends, so done() is asked once more: a program that
    // wrote the text and then ended still counts as success.
    if (waitUntil([&] { return done() || ended_; }, timeoutMs) && done()) {
        return true;
    }
    run_.note(ended_ ? QStringLiteral("at %1 ms: ended %2without %3")
                           .arg(elapsed())
                           .arg(ended ? QStringLiteral("earlier, ") : QString(), what)
                     : QStringLiteral("at %1 ms: waited %2 ms in vain for %3")
                           .arg(elapsed())
                           .arg(timeoutMs)
                           .arg(what));
    return false;
}

bool ProgramRun::waitForOutput(const QString& text, int timeoutMs)
{
    return waitFor([&] { return run_.out.contains(text); },
                   QStringLiteral("\"%1\" on standard output").arg(reportVisible(text.toUtf8())),
                   timeoutMs);
}

void ProgramRun::sendSignal(int signal)
{
    // Without a running program the process id is 0, and kill() with 0 would signal the test's own
    // process group.
    if (!running()) {
        return;
    }
    run_.note(
        QStringLiteral("at %1 ms: the test sent %2").arg(elapsed()).arg(reportSignalName(signal)));
    // Kept so that finished() can tell a signal of the test from a crash.
    signalsSent_.append(signal);
    ::kill(pid_t(process_.processId()), signal);
}

bool ProgramRun::finish(int timeoutMs)
{
    if (waitUntil([this] { return ended_; }, timeoutMs)) {
        return true;
    }
    if (!running()) {
        return false; // it never started
    }
    // Taken before the kill, so the report gives the time waited and not the time the kill took.
    const qint64 after = elapsed();
    process_.kill();
    waitUntil([this] { return ended_; }, 10000);
    // These come after the wait because finished() runs during it and writes an ending that reads
    // as a crash; here that is replaced.
    run_.timedOut = true;
    run_.exitCode = -1;
    run_.ending_ = QStringLiteral("timed out after %1 ms, then killed").arg(after);
    return false;
}

void ProgramRun::stop()
{
    if (!running()) {
        return;
    }
    sendSignal(SIGTERM);
    // SIGTERM leaves the program ten seconds to end by itself before it is killed.
    if (!waitUntil([this] { return ended_; }, 10000)) {
        sendSignal(SIGKILL);
        waitUntil([this] { return ended_; }, 10000);
    }
}

Run ProgramRun::take()
{
    stop();
    // The record leaves together with its duty to report, so the caller's copy is the one shown
    // when the test fails.
    return std::move(run_);
}

void ProgramRun::finished(int exitCode, QProcess::ExitStatus status)
{
    // What the program wrote last, before its end is told.
    run_.add(Run::Source::Out, process_.readAllStandardOutput());
    run_.add(Run::Source::Err, process_.readAllStandardError());
    if (terminalMaster_ >= 0) {
        // The terminal ends once no one holds it: read until then.
        ::close(terminalSlave_);
        // readTerminal() takes a negative slave as the sign that the program has ended, so this
        // must be set before the call.
        terminalSlave_ = -1;
        readTerminal();
    }
    // Set after the last output is read, so whoever waits for the end finds the output complete.
    ended_ = true;
    run_.elapsedMs = elapsed();
    if (status == QProcess::NormalExit) {
        run_.exitCode = exitCode;
        run_.ending_ = QStringLiteral("exit code %1 after %2 ms").arg(exitCode).arg(run_.elapsedMs);
    } else {
        // On Unix, the exit code of a program that a signal ended is that signal.
        run_.exitCode = -1;
        run_.signal = exitCode;
        run_.ending_ = signalsSent_.contains(exitCode)
                           ? QStringLiteral("ended by the test's %1 after %2 ms")
                           : QStringLiteral("crashed (%1) after %2 ms");
        // Both texts take the signal first and the time second, as in "ended by the test's signal
        // 15, Terminated after 120 ms".
        run_.ending_ = run_.ending_.arg(reportSignalName(exitCode)).arg(run_.elapsedMs);
    }
}

bool ProgramRun::openTerminal()
{
    // Non-blocking, because readTerminal() reads until nothing is left and would otherwise hang
    // there. Without O_NOCTTY the terminal could become the test's own controlling terminal.
    terminalMaster_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminalMaster_ < 0 || ::grantpt(terminalMaster_) != 0 ||
        ::unlockpt(terminalMaster_) != 0) {
        return false;
    }
    // Held open here until the program ends, so that the terminal stays up between its writes.
    terminalSlave_ = ::open(::ptsname(terminalMaster_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // What was opened so far stays in the members, and the destructor closes it.
    if (terminalSlave_ < 0) {
        return false;
    }
    terminalReady_ = std::make_unique<QSocketNotifier>(terminalMaster_, QSocketNotifier::Read);
    QObject::connect(terminalReady_.get(), &QSocketNotifier::activated, [this] { readTerminal(); });
    return true;
}

void ProgramRun::readTerminal()
{
    QByteArray got;
    char buffer[4096];
    // Bounds the wait after the program's end: a child it left behind may still hold the terminal
    // open, and then the end of the terminal does not come.
    const QDeadlineTimer deadline(10000);
    for (;;) {
        const ssize_t n = ::read(terminalMaster_, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Nothing more for now. Once the program has ended and the terminal is closed here
        // too, the end of the terminal (EIO) comes after the last byte it holds.
        if (n < 0 && errno == EAGAIN && terminalSlave_ < 0 && !deadline.hasExpired()) {
            pollfd p{terminalMaster_, POLLIN, 0};
            ::poll(&p, 1, int(deadline.remainingTime()));
            continue;
        }
        break;
    }
    if (!got.isEmpty()) {
        run_.add(Run::Source::Terminal, got);
    }
    // A terminal that has ended keeps reporting itself as readable, so the notifier would fire
    // without pause.
    if (terminalSlave_ < 0 && terminalReady_) {
        terminalReady_->setEnabled(false);
    }
}

void ProgramRun::closeTerminal()
{
    // The notifier goes before the descriptor it watches is closed, as the number may soon belong
    // to another file.
    terminalReady_.reset();
    for (int* fd : {&terminalSlave_, &terminalMaster_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

Run runProgram(const QString& program, const QStringList& arguments, const RunOptions& options)
{
    ProgramRun p(program, arguments, options);
    // The time limit applies to the start and to the run separately. After a failed start the
    // record is still returned, with the reason as its ending.
    if (p.start()) {
        p.finish(options.timeoutMs);
    }
    return p.take();
}

} // namespace zcv::test
