#pragma once

#include <QIODevice>
#include <QString>

#include <optional>

namespace zcv::cli {

// zcv's standard input, output and error. Output lines go out at once, so that a job's
// progress shows while it runs.
class Console
{
public:
    Console(QIODevice& in, QIODevice& out, QIODevice& err);

    // The process's own stdin, stdout and stderr.
    static Console& standard();

    // One line on standard output.
    void print(const QString& line);
    // One line on standard error.
    void error(const QString& line);
    // Text on standard error without a line end, for a question.
    void ask(const QString& text);
    // The next line of standard input without its line end; nothing at the end of input.
    std::optional<QString> readLine();

    // The progress line: one line on standard error that rewrites itself while a job runs. It
    // shows only where standard error is a terminal, and not with --quiet. Every other output
    // clears it first; a line on standard output (a status text) draws it again at once below
    // itself, while errors and questions leave it cleared.
    void setErrorIsTerminal(bool terminal) { errorIsTerminal_ = terminal; }
    void setQuiet(bool quiet) { quiet_ = quiet; }
    bool showsProgress() const { return errorIsTerminal_ && !quiet_; }
    // A text of several lines ("\n" between them) is a block that rewrites itself as a whole.
    void showProgress(const QString& line);
    void clearProgress();

private:
    void write(QIODevice& device, const QString& text);

    QIODevice& in_;
    QIODevice& out_;
    QIODevice& err_;
    bool errorIsTerminal_ = false;
    bool quiet_ = false;
    QString progress_; // the progress line on show
};

} // namespace zcv::cli
