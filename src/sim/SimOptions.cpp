/*
 * Turns the command line into the simulator's configuration, or into a text and exit status that
 * end the program. One table describes the options: parseSimOptions() hands its rows to
 * QCommandLineParser, then runs each row's apply function on the values found, which collect in a
 * Given. After that makeUnit() builds the settings and the mix log, because the defaults, the
 * state file and the --set values must be laid over each other in that order, whatever order they
 * were typed in.
 */
#include "SimOptions.h"

#include "FaultSwitches.h"
#include "MixLog.h"

#include <QCommandLineParser>
#include <QFile>

#include <functional>
#include <limits>
#include <optional>

namespace zsim {
namespace {

constexpr qint64 NoLimit = std::numeric_limits<qint64>::max();
// Bounds the options whose value is stored as an int, so the int(n) casts in the table cannot lose
// digits.
constexpr qint64 IntMax = std::numeric_limits<int>::max();

// What the options say. The unit's settings and its mix log are made from it once every
// option is read, since several options shape them together.
struct Given
{
    SimConfig config;
    bool currentGeneration = true;
    qint64 recipes = 10;
    // Kept in the order given, so entry i belongs to the --set text at index i; makeUnit() relies
    // on that to quote the text in an error.
    QList<StateValue> values;
    // Has no value when --ident is absent, which leaves the identification in the unit's settings
    // alone.
    std::optional<QByteArray> ident;
    QString mixLogPath;
    qint64 mixLogRecords = 20;
    MixLogStyle mixLogStyle;
};

// Takes one value of an option (flags get an empty one); false when it is not of the
// option's form.
using Apply = std::function<bool(Given&, const QString&)>;

// One option of the command line: its name, its help, and what it does to the configuration.
struct OptionRow
{
    QString name;
    QString description;
    QString valueName{};    // empty for a flag
    QString defaultValue{}; // taken when the option is not given
    // May stay empty only where apply cannot fail, as with flag() and text(), since usageError()
    // puts it into its message.
    QString wants{};        // the form of its value, for the usage error
    // Called once for each value, so a repeated option runs it again: a plain setting keeps the
    // last value, a list grows.
    Apply apply{};
};

Apply flag(std::function<void(Given&)> set)
{
    return [set](Given& given, const QString&) {
        set(given);
        return true;
    };
}

Apply text(std::function<void(Given&, const QString&)> set)
{
    return [set](Given& given, const QString& value) {
        set(given, value);
        return true;
    };
}

// set runs only after parseWholeNumber() has accepted the value for min and max, so a setter need
// not check the range again. The limits and the setter are captured by value because the returned
// function outlives this call.
Apply number(qint64 min, qint64 max, std::function<void(Given&, qint64)> set)
{
    return [=](Given& given, const QString& value) {
        qint64 n = 0;
        if (!parseWholeNumber(value, min, max, &n)) {
            return false;
        }
        set(given, n);
        return true;
    };
}

// wholeNumber(0, 99) reads "a whole number from 0 to 99", wholeNumber(1) "a whole number of 1 or
// more". This is only the message; the check is made by number(), so a row's limits have to be
// changed in both places.
QString wholeNumber(qint64 min, qint64 max = NoLimit)
{
    return max == NoLimit ? QStringLiteral("a whole number of %1 or more").arg(min)
                          : QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
}

// Shared by the table row and makeUnit(), so a --set value gets the same message whether its form
// is wrong or the settings refuse it.
const QString SetWants =
    QStringLiteral("recipe:parameter=value for an existing recipe (0: system)");

// Every option, in the order of the help.
QList<OptionRow> optionTable()
{
    // Rows are also applied in this order, not in that of the command line. A setter must
    // therefore not depend on what was typed before it; whatever several options shape together
    // belongs in makeUnit(). A row with a default value has its setter called even when the option
    // is absent, so "recipes" yields 10 and "boot-ms" 6000 through the same path as typed values.
    return {
        {"version",
         "Print the version and the source revision, then exit.",
         {},
         {},
         {},
         flag([](Given& g) { g.config.printVersion = true; })},
        {"link",
         "Also make <path> a link to the device.",
         "path",
         {},
         {},
         text([](Given& g, const QString& v) { g.config.linkPath = v; })},
        {"ident",
         "Identification line the unit answers \"*3\" with.",
         "text",
         {},
         {},
         text([](Given& g, const QString& v) { g.ident = v.toLatin1(); })},
        {"earlier", "Be a unit of the earlier generation.", {}, {}, {}, flag([](Given& g) {
             // Only noted here: makeUnit() needs the generation together with the recipe count to
             // build the default settings.
             g.currentGeneration = false;
         })},
        {"silent", "Never answer.", {}, {}, {}, flag([](Given& g) {
             g.config.unit.faults.silent = true;
         })},
        {"busy",
         "Answer \"?10\" to the first <n> requests.",
         "n",
         {},
         wholeNumber(0),
         number(0, IntMax, [](Given& g, qint64 n) { g.config.unit.faults.busyReplies = int(n); })},
        {"busy-ident-from",
         "Answer \"?10\" to the <n>th \"*3\" and every one after it.",
         "n",
         {},
         wholeNumber(0),
         number(0, IntMax,
                [](Given& g, qint64 n) { g.config.unit.faults.busyIdentFrom = int(n); })},
        {"no-cr", "Send replies without their CR.", {}, {}, {}, flag([](Given& g) {
             g.config.unit.faults.noTerminator = true;
         })},
        {"crlf", "End replies and mix log records in CR LF.", {}, {}, {}, flag([](Given& g) {
             g.config.unit.faults.crlf = true;
         })},
        {"delay",
         "Start every reply <ms> milliseconds late.",
         "ms",
         {},
         wholeNumber(0),
         number(0, NoLimit, [](Given& g, qint64 n) { g.config.unit.faults.replyDelayMs = n; })},
        {"char-us",
         "Microseconds one character takes on the line at 9600 baud (default 1042); the speed the "
         "host sets scales it.",
         "us", "1042", wholeNumber(0),
         number(0, NoLimit, [](Given& g, qint64 n) { g.config.unit.charTimeUs = n; })},
        {"recipes", "Recipes 1 to <n> exist (default 10).", "n", "10", wholeNumber(0, 99),
         number(0, 99, [](Given& g, qint64 n) { g.recipes = n; })},
        {"state",
         "Load the unit's settings from <file> when it exists, and save them there after every "
         "accepted write and on exit.",
         "file",
         {},
         {},
         text([](Given& g, const QString& v) { g.config.statePath = v; })},
        {"write-state",
         "Write the unit's settings to <file> and exit.",
         "file",
         {},
         {},
         text([](Given& g, const QString& v) { g.config.writeStatePath = v; })},
        {"fail-at",
         "Fail one parameter command: R or W, recipe (0: system), parameter and busy or silent, "
         "as in R:3:19:busy; or acknowledge a write without storing it, as in W:3:19:unstored. "
         "May be repeated.",
         "fault",
         {},
         "R|W:recipe:parameter:busy|silent or W:recipe:parameter:unstored",
         [](Given& g, const QString& v) {
             CommandFault fault;
             const bool ok = parseCommandFault(v, &fault);
             // A fault is added only once the whole text has been accepted; each further --fail-at
             // adds another.
             if (ok) {
                 g.config.unit.faults.at.append(fault);
             }
             return ok;
         }},
        {"mix-log",
         "Answer \"*4\" with the records of <file>, one a line.",
         "file",
         {},
         {},
         text([](Given& g, const QString& v) { g.mixLogPath = v; })},
        {"mix-log-records",
         "Answer \"*4\" with <n> generated records of about 90 characters each (default 20).", "n",
         "20", wholeNumber(0, 1000000),
         number(0, 1000000, [](Given& g, qint64 n) { g.mixLogRecords = n; })},
        {"boot-ms",
         "Milliseconds from the flash update until the new firmware answers (default 6000).", "ms",
         "6000", wholeNumber(0),
         number(0, NoLimit, [](Given& g, qint64 n) { g.config.flash.bootMs = n; })},
        {"flash-fault",
         "Fail one step of the upgrade mode: hello, type, erase, update or a record number, and "
         "silent, wrong or bad-check, as in 3:wrong. May be repeated.",
         "fault",
         {},
         "hello|type|erase|update|record number:silent|wrong|bad-check",
         [](Given& g, const QString& v) {
             FlashFault fault;
             const bool ok = parseFlashFault(v, &fault);
             if (ok) {
                 g.config.flash.faults.append(fault);
             }
             return ok;
         }},
        {"reboot-ident",
         "After an upgrade, answer \"*3\" with <text> instead of the image's version.",
         "text",
         {},
         {},
         text([](Given& g, const QString& v) { g.config.flash.rebootIdent = v.toLatin1(); })},
        {"vanish-after-lines",
         "Answer <n> command lines, then vanish at the next one: the device is closed as if "
         "unplugged, and the simulator exits.",
         "n",
         {},
         wholeNumber(0),
         number(0, IntMax,
                [](Given& g, qint64 n) { g.config.unit.faults.vanishAfterLines = int(n); })},
        {"vanish-after-ms",
         "Vanish <ms> milliseconds after the first byte heard (also in upgrade mode).",
         "ms",
         {},
         wholeNumber(0),
         number(0, NoLimit, [](Given& g, qint64 n) { g.config.vanishAfterMs = n; })},
        {"hold-reply",
         "Hold the reply to command line <line> (1: the first heard) until the simulator gets "
         "SIGUSR1: a reply that comes after the host's wait, however long that wait takes.",
         "line",
         {},
         wholeNumber(1),
         number(1, IntMax, [](Given& g, qint64 n) { g.config.unit.faults.holdLine = int(n); })},
        {"noise",
         "Put the bytes of <text> on the line in front of every reply (C escapes such as \\x7f "
         "are understood).",
         "text",
         {},
         {},
         text([](Given& g, const QString& v) { g.config.unit.faults.noise = unescaped(v); })},
        {"cut-reply-at",
         "Cut the reply to command line <line> (1: the first heard) after <chars> characters, as "
         "in 3:2; the rest never comes.",
         "line:chars",
         {},
         "line:number",
         [](Given& g, const QString& v) {
             // The count is read as 64 bits and compared with IntMax because cutChars gets it as
             // an int. The fields may be written even when the value is refused; that has no
             // effect, because parseSimOptions() then drops the whole Given.
             qint64 chars = 0;
             Faults& f = g.config.unit.faults;
             const bool ok = parseLinePair(v, &f.cutLine, &chars) && chars <= IntMax;
             f.cutChars = int(chars);
             return ok;
         }},
        {"stall",
         "Answer command line <line> (1: the first heard) <ms> milliseconds late, as in 3:2000.",
         "line:ms",
         {},
         "line:number",
         [](Given& g, const QString& v) {
             Faults& f = g.config.unit.faults;
             return parseLinePair(v, &f.stallLine, &f.stallMs);
         }},
        {"trace",
         "Write every byte heard and sent, with its time, to <file> (\">\" is what the simulator "
         "sends; the password is masked).",
         "file",
         {},
         {},
         text([](Given& g, const QString& v) { g.config.tracePath = v; })},
        {"delay-for",
         "Start the replies to one kind of command <ms> milliseconds late: ident (\"*3\"), read, "
         "write or mixlog, as in read:20. May be repeated.",
         "kind:ms",
         {},
         "ident|read|write|mixlog:ms",
         [](Given& g, const QString& v) {
             CommandKind kind{};
             qint64 ms = 0;
             const bool ok = parseKindDelay(v, &kind, &ms);
             if (ok) {
                 g.config.unit.faults.kindDelayMs.insert(kind, ms);
             }
             return ok;
         }},
        {"recovery-ms",
         "Drop, unanswered, a command line that arrives less than <ms> milliseconds after the "
         "end of the last reply.",
         "ms",
         {},
         wholeNumber(0),
         number(0, NoLimit, [](Given& g, qint64 n) { g.config.unit.faults.recoveryMs = n; })},
        {"set",
         "Set one value of the unit's settings: recipe (0: system), parameter and value, as in "
         "3:19=-1500 or 0:104=4321. May be repeated.",
         "r:p=value",
         {},
         SetWants,
         [](Given& g, const QString& v) {
             StateValue value;
             const bool ok = parseStateValue(v, &value);
             // Whether the settings can take this value is not known yet, as they depend on
             // --recipes and the state file. It is only stored here and tried in makeUnit().
             if (ok) {
                 g.values.append(value);
             }
             return ok;
         }},
        {"mix-log-empty-cells",
         "Leave a few cells of the generated records empty: Final % of every 4th batch, Total "
         "Water of every 5th, Calc Target % of every 6th.",
         {},
         {},
         {},
         flag([](Given& g) { g.mixLogStyle.emptyCells = true; })},
        {"mix-log-padded",
         "Pad the batch and recipe numbers of the generated records with blanks, as in \"   "
         "7/  2 Auto\", rather than with zeros.",
         {},
         {},
         {},
         flag([](Given& g) { g.mixLogStyle.paddedNumbers = true; })},
    };
}

SimExit usageError(const QString& name, const QString& wants, const QString& value)
{
    // Status 2 marks a refused value; unknown options and unreadable files give 1. arg() with
    // three strings fills all places in one pass, so a "%1" inside the user's value stays as
    // typed.
    return {2, QStringLiteral("zcv-sim: --%1 wants %2, not %3\n").arg(name, wants, value)};
}

// The unit's settings and mix log as the options shape them, files read in.
std::optional<SimExit> makeUnit(Given& given, const QStringList& setTexts)
{
    UnitOptions& unit = given.config.unit;
    // The base that the steps below override: first the state file, then --set, then --ident.
    unit.state = UnitState::makeDefault(given.currentGeneration, int(given.recipes));
    const QString& statePath = given.config.statePath;
    // A state file that does not exist is no error: the first run with --state starts from the
    // defaults.
    if (!statePath.isEmpty() && QFile::exists(statePath)) {
        QFile f(statePath);
        QString error;
        if (!f.open(QIODevice::ReadOnly) || !UnitState::fromJson(f.readAll(), unit.state, &error)) {
            // error is still empty when open() failed, since fromJson() then did not run; the
            // reason comes from the file instead.
            return SimExit{1, QStringLiteral("zcv-sim: cannot load %1: %2\n")
                                  .arg(statePath, error.isEmpty() ? f.errorString() : error)};
        }
    }
    for (qsizetype i = 0; i < given.values.size(); ++i) {
        if (!setStateValue(unit.state, given.values[i])) {
            // values[i] was parsed from setTexts[i], as parsing stops at the first bad text, so
            // the message can quote what was typed.
            return usageError(QStringLiteral("set"), SetWants, setTexts.value(i));
        }
    }
    if (given.ident) {
        unit.state.ident = *given.ident;
    }
    if (given.mixLogPath.isEmpty()) {
        unit.mixLog = makeMixLog(int(given.mixLogRecords), given.mixLogStyle);
    } else if (QString error; !loadMixLog(given.mixLogPath, unit.mixLog, &error)) {
        return SimExit{
            1, QStringLiteral("zcv-sim: cannot read %1: %2\n").arg(given.mixLogPath, error)};
    }
    return std::nullopt;
}

} // namespace

std::variant<SimConfig, SimExit> parseSimOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A virtual Zelto-Control V on a pseudo-terminal. Prints the device path on the first "
        "line of its output, then answers on it like the controller until stopped."));
    // addHelpOption() also brings in --help-all but returns only one option, hence the lookup by
    // name below.
    const QCommandLineOption help = parser.addHelpOption();
    const QList<OptionRow> rows = optionTable();
    QList<QCommandLineOption> options;
    // options[i] belongs to rows[i]; the loop that applies the values relies on the same
    // positions.
    for (const OptionRow& row : rows) {
        options.append(
            row.valueName.isEmpty()
                ? QCommandLineOption(row.name, row.description)
                : QCommandLineOption(row.name, row.description, row.valueName, row.defaultValue));
        parser.addOption(options.back());
    }
    // parse() only reports, where process() would print and end the program itself; this way the
    // caller gets the text and the status.
    if (!parser.parse(arguments)) {
        return SimExit{1, QStringLiteral("zcv-sim: %1\n").arg(parser.errorText())};
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        return SimExit{0, parser.helpText()};
    }

    Given given;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        // A flag that is set becomes a list of one value, so that flags and valued options share
        // the loop below. For a valued option values() returns every occurrence, or the default
        // when there is none: without --char-us the list holds "1042", without --delay it is empty
        // and the setter does not run.
        const QStringList values =
            row.valueName.isEmpty()
                ? (parser.isSet(options[i]) ? QStringList{QString()} : QStringList())
                : parser.values(options[i]);
        for (const QString& value : values) {
            if (!row.apply(given, value)) {
                return usageError(row.name, row.wants, value);
            }
        }
    }
    // Returned before makeUnit(), so --version works even when the state file or the mix log file
    // cannot be read; the unit's settings in this configuration are not built.
    if (given.config.printVersion) {
        return given.config;
    }
    if (auto stop = makeUnit(given, parser.values(QStringLiteral("set")))) {
        return *stop;
    }
    return given.config;
}

} // namespace zsim
