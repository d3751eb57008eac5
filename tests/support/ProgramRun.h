#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zcv::test {

// Where a program's two output streams go.
enum class Terminal {
    None,          // each on a pipe of its own
    StandardError, // standard error on a pseudo-terminal, as on a technician's screen
    BothStreams,   // both on one pseudo-terminal, as a person at a terminal sees them
};

struct RunOptions
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 60000; // runProgram: how long the program may take before it is killed
    Terminal terminal = Terminal::None;
};

// What a program wrote and how it ended. While a Run of a started program is in scope, a
// failing check of the test prints it: the command, how it ended (also when it timed out or
// crashed), both streams in the order their pieces arrived, and the files named by
// "--trace FILE" among its arguments (the wire traces of zcv and zcv-sim).
class Run
{
public:
    int exitCode = -1; // -1 while running, and when it timed out or was ended by a signal
    int signal = 0;    // the signal that ended it
    bool timedOut = false;
    QString out;
    QString err;
    QString terminal; // what the pseudo-terminal received (Terminal::StandardError, BothStreams)
    qint64 elapsedMs = 0;

    Run() = default;
    Run(Run&& other) noexcept;
    Run& operator=(Run&& other) noexcept;
    ~Run();

    // Also shows this file when the test fails.
    void showFile(const QString& path);
    // All of it, as a failing test prints it.
    QString report() const;

private:
    friend class ProgramRun;
    enum class Source { Out, Err, Terminal, Note };
    struct Piece
    {
        Source source;
        QByteArray bytes;
    };
    void add(Source source, const QByteArray& bytes);
    void note(const QString& text);

    QString command_;
    QString ending_;
    QList<Piece> pieces_;
    QStringList files_;
    bool shownOnFailure_ = false;
};

// Files that a failing test shows, as a Run shows its own: the wire trace of a job that runs in
// the test itself, say.
class ShownOnFailure
{
public:
    ShownOnFailure() = default;
    ~ShownOnFailure();
    ShownOnFailure(const ShownOnFailure&) = delete;
    ShownOnFailure& operator=(const ShownOnFailure&) = delete;
    void add(const QString& path) { files_.append(path); }

private:
    QStringList files_;
};

// A program started by a test, its output read as it comes while the event loop runs. Three
// forms: run to its end (runProgram); started, waited on for a line, signalled and finished;
// and either of them with its output on a pseudo-terminal. A program still running when the
// object goes is stopped. Every wait waits for an event, bounded by a deadline.
class ProgramRun
{
public:
    ProgramRun(const QString& program, const QStringList& arguments, RunOptions options = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // False, with the reason in the run, when it does not start.
    bool start();
    // Runs the event loop until done() holds. False, noted in the run with what, when the
    // program ends or timeoutMs pass first.
    bool waitFor(const std::function<bool()>& done, const QString& what, int timeoutMs = 30000);
    // Until standard output holds text (a status line, say "Recipe 2\n").
    bool waitForOutput(const QString& text, int timeoutMs = 30000);
    // Sends the signal (SIGINT, SIGTERM, SIGKILL), noted in the run.
    void sendSignal(int signal);
    // Waits for the end. When it does not come within timeoutMs, kills the program and says
    // so in the run: false.
    bool finish(int timeoutMs = 60000);
    // Asks the program to end (SIGTERM) and waits; kills it when it does not end.
    void stop();

    bool running() const;
    qint64 processId() const { return process_.processId(); }
    const Run& run() const { return run_; }
    Run& run() { return run_; }
    // The run, which then prints itself when the test fails, for a program that has ended.
    Run take();

private:
    void readTerminal();
    void finished(int exitCode, QProcess::ExitStatus status);
    bool openTerminal();
    void closeTerminal();
    qint64 elapsed() const { return clock_.elapsed(); }

    QString program_;
    QStringList arguments_;
    RunOptions options_;
    Run run_;
    QElapsedTimer clock_;
    QList<int> signalsSent_;
    bool ended_ = false;
    int terminalMaster_ = -1;
    int terminalSlave_ = -1;
    std::unique_ptr<QSocketNotifier> terminalReady_;
    QProcess process_; // last: it goes first, while what it reports into still stands
};

// Runs a program to its end with no input (a question finds the end of input).
Run runProgram(const QString& program, const QStringList& arguments,
               const RunOptions& options = {});

} // namespace zcv::test
