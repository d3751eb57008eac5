#pragma once

#include "CliSession.h"

#include <QStringList>

namespace zcv::cli {

// zcv on its arguments (without the program name): takes the global options into env, picks the
// subcommand and runs it; returns the exit status.
int runZcv(const QStringList& arguments, CliEnvironment& env);

// The usage of zcv as a whole.
QString usageText();

} // namespace zcv::cli
