/*
 * Takes one command line from its arguments to an exit status. Global options are removed first,
 * then the leading words are matched against the subcommand table, and the entry found runs with
 * the arguments that are left. A usage error thrown on the way is caught here and becomes text on
 * the console and the usage status. The general help lists its commands from the same table.
 */
#include "Zcv.h"

#include "ExitStatus.h"
#include "Subcommand.h"

#include "version/VersionReport.h"

namespace zcv::cli {
namespace {

// The subcommand the arguments name, with the count of words its name takes; null when none.
const Subcommand* findSubcommand(const QStringList& arguments, int* words)
{
    // The first entry whose words match is taken, so the table's order decides when one name is
    // the beginning of another.
    for (const Subcommand& command : subcommands()) {
        const QStringList name = command.name.split(QLatin1Char(' '));
        // Whole words are compared. A name of two words needs two leading arguments; with fewer,
        // mid() returns a shorter list, which is unequal.
        if (arguments.mid(0, name.size()) == name) {
            *words = int(name.size());
            return &command;
        }
    }
    return nullptr;
}

// Tells the first word of a longer name from a word that begins no such name: the former is
// answered with the kinds that can follow it. Reads first(), so the arguments must not be empty.
QString unknownCommandText(const QStringList& arguments)
{
    QStringList kinds;
    for (const Subcommand& command : subcommands()) {
        // The added space makes the whole first word count: "report" matches "report system", but
        // "rep" does not.
        if (command.name.startsWith(arguments.first() + QLatin1Char(' '))) {
            // Everything after the first space, so a name of three words would keep its last two.
            kinds.append(command.name.section(QLatin1Char(' '), 1));
        }
    }
    if (!kinds.isEmpty()) {
        return QStringLiteral("%1 needs one of: %2")
            .arg(arguments.first(), kinds.join(QStringLiteral(", ")));
    }
    return QStringLiteral("unknown command \"%1\"").arg(arguments.first());
}

} // namespace

QString usageText()
{
    QString text = QStringLiteral("Usage: zcv [--trace FILE] [--quiet] COMMAND [OPTIONS]\n"
                                  "\n"
                                  "The Zelto-Control V utility on the command line.\n"
                                  "\n"
                                  "Commands:\n");
    for (const Subcommand& command : subcommands()) {
        text += QStringLiteral("  zcv %1\n      %2\n").arg(command.usageLine(), command.summary);
    }
    text += QLatin1Char('\n') + globalOptionsHelp() + QLatin1Char('\n');
    text += QStringLiteral(
        "\n"
        "PORT is a number 1 to 10 (COM1 to COM10; [Ports] COMn=DEVICE in config.ini maps it to a\n"
        "device) or a device path. Without --port the port saved in config.ini ([Settings] Port)\n"
        "is used. config.ini is the one beside the program, or each user's own when the program\n"
        "is installed; \"zcv ports\" names it.\n"
        "Every status text of a job is printed on a line of its own; messages and questions go\n"
        "to standard error. \"zcv COMMAND --help\" describes a command's options.\n"
        "While a job runs on a terminal, a progress line on standard error shows how far it is\n"
        "and the time left; --quiet (before or after COMMAND) leaves it out.\n"
        "zcv compare (and restore --verify after its restore) prints one line per difference,\n"
        "then \"No differences\" or \"N difference(s)\"; differences make it exit 1. --fast takes\n"
        "each reply as soon as it is complete, for controllers that answer at once.\n"
        "zcv diff compares two backup folders offline: A: and B: in place of file: and unit:.\n"
        "zcv restore first reads what it will overwrite into a \"before restore\" entry of the\n"
        "folder's History (--no-snapshot leaves that out); --dir may name such an entry.\n"
        "zcv recipe and zcv system edit the backup in DIR offline and print one line per change;\n"
        "the replaced pair goes into DIR/History as an \"edited\" entry. A value the restore\n"
        "would not take, or a name, recipe or cell the file does not hold, is refused (exit 2).\n"
        "zcv mixlog-export and mixlog-stats read a file that zcv mixlog wrote and need no port;\n"
        "they print the records read, repeats skipped and lines not read on standard error.\n"
        "\n"
        "Exit status: 0 when the job succeeded, 1 when it ended otherwise, 2 for a usage error.");
    return text;
}

int runZcv(const QStringList& allArguments, CliEnvironment& env)
{
    Console& console = env.console;
    QStringList arguments;
    try {
        // The options go into env and the rest comes back, which leaves the command's name in
        // front wherever the options stood.
        arguments = takeGlobalOptions(allArguments, env.options);
    } catch (const UsageError& e) {
        console.error(QStringLiteral("zcv: %1").arg(e.message()));
        console.error(QStringLiteral("Try \"zcv --help\"."));
        return ExitUsage;
    }
    // Only switches quiet on; without the option the console keeps the setting it came with.
    if (env.options.quiet) {
        console.setQuiet(true);
    }
    if (arguments.isEmpty()) {
        // A missing command is a usage error: the text that --help prints goes out as an error
        // here, with the usage status.
        console.error(usageText());
        return ExitUsage;
    }
    const QString first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        console.print(usageText());
        return ExitSuccess;
    }
    if (first == QLatin1String("--version")) {
        console.print(versionReport(QStringLiteral("zcv")));
        return ExitSuccess;
    }

    int words = 0;
    // Declared outside the try, because the handler below points to the command's own help when
    // one was found and to the general help otherwise.
    const Subcommand* command = findSubcommand(arguments, &words);
    try {
        if (!command) {
            throw UsageError(unknownCommandText(arguments));
        }
        // words is what the name took from the front: after a name of two words, mid(2) leaves
        // just the command's own arguments.
        return command->run(*command, arguments.mid(words), env);
    } catch (const UsageError& e) {
        console.error(QStringLiteral("zcv: %1").arg(e.message()));
        console.error(command ? QStringLiteral("Try \"zcv %1 --help\".").arg(command->name)
                              : QStringLiteral("Try \"zcv --help\"."));
        return ExitUsage;
    }
}

} // namespace zcv::cli
