#pragma once

#include "ExitStatus.h"
#include "PortArgument.h"
#include "Subcommand.h"

#include "backup/RecipeSelection.h"
#include "link/SerialLink.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace zcv::cli {

// The options and arguments of one subcommand. Every mistake throws UsageError.
class SubcommandParser
{
public:
    explicit SubcommandParser(const Subcommand& command);

    void addOption(const QCommandLineOption& option);
    // --port PORT and --trace FILE, shared by every job that talks to the controller.
    void addPortOption();
    // --trace FILE alone.
    void addTraceOption();
    // --fast, for the backup, the restore and the compare; transferMode() says whether it was
    // given.
    void addFastOption();
    TransferMode transferMode() const;

    // Parses the arguments after the subcommand's name. Returns false when --help was asked
    // for: the help is then printed and the subcommand ends with ExitSuccess.
    bool parse(const QStringList& arguments, Console& console);

    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    // Every value of an option that may be given more than once.
    QStringList values(const QString& name) const { return parser_.values(name); }
    // The value of an option that must be given.
    QString required(const QString& name) const;
    // The value of an option as a whole number from min to max.
    int number(const QString& name, int min, int max) const;
    // The value of an option that must be a whole number, of any size; throws for anything else
    // ("many", "2.5", "").
    QString wholeNumberText(const QString& name) const;
    // A list of recipe numbers such as "1,3,5-9", each from 1 to 99; sorted, no repeats.
    QList<int> recipeList(const QString& name) const;
    // --select LIST and --up-to N (at most one of them) as the recipe selection dialog would
    // hold them; "All" when neither is given.
    RecipeSelection recipeSelection() const;
    // Throws unless exactly count positional arguments were given; returns them.
    QStringList positional(int count, const QString& names) const;
    // Throws unless at least count positional arguments were given; returns them.
    QStringList positionalAtLeast(int count, const QString& names) const;
    // Throws when both options are given.
    void exclusive(const QString& a, const QString& b) const;
    // The port of --port, or the one config.ini saves, with the file of --trace.
    PortChoice port(const QString& configPath) const;
    // The file of --trace, empty when it is not given.
    QString traceFile() const;

    QString helpText() const;

private:
    const Subcommand& command_;
    QCommandLineParser parser_;
    QList<QCommandLineOption> options_;
    bool hasTraceOption_ = false;
};

} // namespace zcv::cli
