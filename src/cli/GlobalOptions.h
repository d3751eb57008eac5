#pragma once

#include <QString>
#include <QStringList>

namespace zcv::cli {

// The options that apply to every subcommand, given in front of it:
//   zcv [--trace FILE] [--quiet] COMMAND ...
struct GlobalOptions
{
    QString traceFile{}; // write a trace of the line to this file
    bool quiet = false;  // no progress output
};

// Takes the global options from the front of the arguments, up to the first argument that is
// none, and returns the rest. Throws UsageError for an option without its value.
QStringList takeGlobalOptions(const QStringList& arguments, GlobalOptions& options);

// The lines that describe the global options in the usage.
QString globalOptionsHelp();

} // namespace zcv::cli
