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

private:
    void write(QIODevice& device, const QString& text);

    QIODevice& in_;
    QIODevice& out_;
    QIODevice& err_;
};

} // namespace zcv::cli
