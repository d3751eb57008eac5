/*
 * Reads the command line of one subcommand and turns each mistake it finds into a UsageError with
 * a text for the user. The command first adds its options, then calls parse(), and only then asks
 * for values, since the readers look at what parse() stored. Checks that depend on the command,
 * such as a required option or the count of arguments, are made by those readers and not by
 * parse(). The options are also kept in a list of their own, from which helpText() writes the
 * help.
 */
#include "SubcommandParser.h"

#include "ExitStatus.h"

#include <QRegularExpression>

#include <algorithm>

namespace zcv::cli {
namespace {

const QString HelpName = QStringLiteral("help");
const QString QuietName = QStringLiteral("quiet");
const QString PortName = QStringLiteral("port");
const QString TraceName = QStringLiteral("trace");
const QString FastName = QStringLiteral("fast");
// Upper limit for both --select and --up-to, and the number quoted in the message of recipeList().
constexpr int HighestRecipe = 99;

} // namespace

// Keeps a reference to command, which must outlive the parser. Help and quiet are added here, so
// each subcommand has them and they head its option list.
SubcommandParser::SubcommandParser(const Subcommand& command) : command_(command)
{
    // "-port" is no bundle of -p, -o, -r, -t.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOption(
        QCommandLineOption({QStringLiteral("h"), HelpName}, QStringLiteral("Show this help.")));
    addOption(QCommandLineOption({QStringLiteral("q"), QuietName},
                                 QStringLiteral("Show no progress line while the job runs.")));
}

// Every option has to come through here: one given to parser_ alone would be accepted on the
// command line but missing from the help.
void SubcommandParser::addOption(const QCommandLineOption& option)
{
    parser_.addOption(option);
    options_.append(option);
}

void SubcommandParser::addPortOption()
{
    addOption(QCommandLineOption(
        PortName,
        QStringLiteral("COM port 1 to 10 (mapped in config.ini), or a device path. Default: "
                       "the port config.ini saves."),
        QStringLiteral("PORT")));
    addTraceOption();
}

void SubcommandParser::addTraceOption()
{
    addOption(QCommandLineOption(
        TraceName,
        QStringLiteral("Write every byte on the line, both ways, with its time to FILE (the "
                       "password masked)."),
        QStringLiteral("FILE")));
    hasTraceOption_ = true;
}

void SubcommandParser::addFastOption()
{
    addOption(QCommandLineOption(
        FastName, QStringLiteral("Fast transfer: take each reply as soon as it is complete "
                                 "instead of waiting 500 ms for it. For controllers that answer "
                                 "at once; a missing reply is asked for once more at the usual "
                                 "pace.")));
}

TransferMode SubcommandParser::transferMode() const
{
    return parser_.isSet(FastName) ? TransferMode::Fast : TransferMode::Paced;
}

// An unknown option throws even when --help stands beside it, because the parse error is looked at
// first. Help then comes before the command's own checks, so it can be asked for without the
// required arguments.
bool SubcommandParser::parse(const QStringList& arguments, Console& console)
{
    // The parser takes the program name first.
    if (!parser_.parse(QStringList{QStringLiteral("zcv")} + arguments)) {
        throw UsageError(QStringLiteral("%1: %2").arg(command_.name, parser_.errorText()));
    }
    if (parser_.isSet(HelpName)) {
        console.print(helpText());
        return false;
    }
    if (parser_.isSet(QuietName)) {
        console.setQuiet(true);
    }
    return true;
}

// An option given with an empty value, as in --dir "", counts as missing.
QString SubcommandParser::required(const QString& name) const
{
    const QString v = parser_.value(name);
    if (!parser_.isSet(name) || v.isEmpty()) {
        throw UsageError(QStringLiteral("%1 needs --%2").arg(command_.name, name));
    }
    return v;
}

int SubcommandParser::number(const QString& name, int min, int max) const
{
    const QString text = parser_.value(name);
    bool ok = false;
    // toInt() also fails on a number too large for an int, so that ends in the same message. So
    // does an option that was not given, whose text is empty; callers with an optional number test
    // isSet() first.
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max) {
        throw UsageError(QStringLiteral("--%1 %2: give a whole number from %3 to %4")
                             .arg(name, text)
                             .arg(min)
                             .arg(max));
    }
    return n;
}

// Returns the text as typed and not an int, so 99999999999 passes here although number() would
// refuse it. A sign is allowed and kept.
QString SubcommandParser::wholeNumberText(const QString& name) const
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString text = parser_.value(name);
    if (!whole.match(text).hasMatch()) {
        throw UsageError(QStringLiteral("--%1 %2: give a whole number").arg(name, text));
    }
    return text;
}

RecipeSelection SubcommandParser::recipeSelection() const
{
    const QString select = QStringLiteral("select");
    const QString upTo = QStringLiteral("up-to");
    exclusive(select, upTo);
    // The choices the recipe selection dialog would hold: "All" unless told otherwise.
    RecipeSelection selection;
    if (parser_.isSet(select)) {
        selection.optionClicked(RecipeSelection::Selection);
        for (const int r : recipeList(select)) {
            selection.setChecked(r, true);
        }
    }
    if (parser_.isSet(upTo)) {
        // Unlike --select, this takes 0 as well. Going through the number tidies the text: "007"
        // arrives as "7".
        selection.setNumberText(QString::number(number(upTo, 0, HighestRecipe)));
        selection.optionClicked(RecipeSelection::UpTo);
    }
    return selection;
}

// Expands each part between commas, then sorts and drops repeats: "5-7,2,6" gives 5, 6, 7, 2, 6
// and ends as 2, 5, 6, 7. An empty part, as in "1,,3" or an empty value, does not match and
// throws.
QList<int> SubcommandParser::recipeList(const QString& name) const
{
    const QString text = parser_.value(name);
    const auto bad = [&] {
        return UsageError(QStringLiteral("--%1 %2: give recipe numbers from 1 to %3 and ranges, "
                                         "such as 1,3,5-9")
                              .arg(name, text)
                              .arg(HighestRecipe));
    };
    static const QRegularExpression item(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
    QList<int> recipes;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch()) {
            throw bad();
        }
        const int first = m.captured(1).toInt();
        const int last = m.hasCaptured(2) ? m.captured(2).toInt() : first;
        // A number too large for an int comes out of toInt() as 0, which fails here too: as first
        // it is below 1, as last it is below first. The loop therefore runs only within 1 to 99.
        if (first < 1 || last > HighestRecipe || first > last) {
            throw bad();
        }
        for (int r = first; r <= last; ++r) {
            recipes.append(r);
        }
    }
    std::sort(recipes.begin(), recipes.end());
    // unique() removes only neighbours that are equal, hence the sort before it.
    recipes.erase(std::unique(recipes.begin(), recipes.end()), recipes.end());
    return recipes;
}

QStringList SubcommandParser::positional(int count, const QString& names) const
{
    const QStringList args = parser_.positionalArguments();
    if (args.size() != count) {
        // With a count of 0 there is at least one argument too many, and the first is quoted.
        // Otherwise too few and too many get the same message.
        throw UsageError(
            count == 0
                ? QStringLiteral("%1 takes no argument \"%2\"").arg(command_.name, args.value(0))
                : QStringLiteral("%1 needs %2").arg(command_.name, names));
    }
    return args;
}

QStringList SubcommandParser::positionalAtLeast(int count, const QString& names) const
{
    const QStringList args = parser_.positionalArguments();
    if (args.size() < count) {
        throw UsageError(QStringLiteral("%1 needs %2").arg(command_.name, names));
    }
    return args;
}

void SubcommandParser::exclusive(const QString& a, const QString& b) const
{
    if (parser_.isSet(a) && parser_.isSet(b)) {
        throw UsageError(
            QStringLiteral("%1: give --%2 or --%3, not both").arg(command_.name, a, b));
    }
}

PortChoice SubcommandParser::port(const QString& configPath) const
{
    // Without --port the value is empty as well, so an empty one typed by the user is refused here
    // before choosePort() could take it for an option not given.
    if (parser_.isSet(PortName) && parser_.value(PortName).isEmpty()) {
        throw UsageError(QStringLiteral("--port needs a port"));
    }
    PortChoice choice = choosePort(parser_.value(PortName), configPath);
    choice.traceFile = traceFile();
    return choice;
}

QString SubcommandParser::traceFile() const
{
    // The flag comes first because QCommandLineParser logs a warning when asked about an option
    // that was never added.
    if (!hasTraceOption_ || !parser_.isSet(TraceName)) {
        return {};
    }
    if (parser_.value(TraceName).isEmpty()) {
        throw UsageError(QStringLiteral("--trace needs a file"));
    }
    return parser_.value(TraceName);
}

QString SubcommandParser::helpText() const
{
    QString text = QStringLiteral("Usage: zcv %1\n\n%2\n\nOptions:\n")
                       .arg(command_.usageLine(), command_.summary);
    for (const QCommandLineOption& option : options_) {
        QStringList names;
        for (const QString& n : option.names()) {
            names.append((n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n);
        }
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty()) {
            left += QLatin1Char(' ') + option.valueName();
        }
        // A width of -18 pads on the right: "-q, --quiet" has 11 characters and gets 7 spaces.
        // Longer names are not cut and push their description to the right.
        text += QStringLiteral("  %1  %2\n").arg(left, -18).arg(option.description());
    }
    text.chop(1);
    return text;
}

} // namespace zcv::cli
