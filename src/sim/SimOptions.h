#pragma once

#include "FlashLoader.h"
#include "Unit.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace zsim {

// What zcv-sim is to be: the unit, its boot loader, and what the program does around them.
struct SimConfig
{
    UnitOptions unit;
    FlashOptions flash;
    QString linkPath;         // also make this a link to the device
    QString statePath;        // keep the unit's settings here between runs
    QString writeStatePath;   // write the settings here and exit
    QString tracePath;        // the wire trace
    qint64 vanishAfterMs = 0; // vanish this long after the first byte heard; 0: never
    bool printVersion = false;
};

// zcv-sim ends before it starts: its help, a usage error, or a file it could not read.
struct SimExit
{
    int status = 0; // the exit status; 0 prints the text on standard output, else on standard error
    QString text;
};

// The command line (the program's name first) as the simulator's configuration, with the
// state file and the mix log file it names read in; or the text to print and the exit status.
std::variant<SimConfig, SimExit> parseSimOptions(const QStringList& arguments);

} // namespace zsim
