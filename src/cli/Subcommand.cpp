/*
 * Ties the name of each subcommand to its argument synopsis, its summary and the function that
 * runs it. The texts are what the user reads: SubcommandParser builds the help from them and puts
 * the name in front of several of its error messages. Nothing here checks arguments. A run
 * function registers its options with a SubcommandParser of its own, so a synopsis has to be
 * changed together with the options that function adds and the positional arguments it asks for.
 */
#include "Subcommand.h"

#include "ExitStatus.h"

namespace zcv::cli {

// Hands out the same list on every call. SubcommandParser keeps a reference to the Subcommand it
// is given, not a copy, so that object has to outlive the parser; an entry of this list does. The
// list is const, so callers cannot add, drop or reorder entries and disturb such references.
const QList<Subcommand>& subcommands()
{
    // Built on the first call, and by one thread only even if several arrive at once; it then
    // lasts until the program exits. Each entry follows the field order of Subcommand: name,
    // synopsis, summary, run. The first three are all strings, so texts in the wrong order still
    // compile. A name may be two words, and "mixlog" is also the beginning of "mixlog-export" and
    // "mixlog-stats", so an entry is told apart by its full name. For "history" the help begins
    // "Usage: zcv history --dir DIR".
    static const QList<Subcommand> all = {
        {QStringLiteral("report recipe"), QStringLiteral("SOURCE DEST"),
         QStringLiteral("Write a readable report of the recipe backup file SOURCE to DEST."),
         runRecipeReportCommand},
        {QStringLiteral("report system"), QStringLiteral("SOURCE DEST"),
         QStringLiteral("Write a readable report of the system backup file SOURCE to DEST."),
         runSystemReportCommand},
        {QStringLiteral("backup"),
         QStringLiteral("[--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to N] "
                        "[--limit N] [--overwrite] [--fast]"),
         QStringLiteral("Save the controller's parameters to Recipes.ZC5 and System.ZC5 in DIR."),
         runBackupCommand},
        {QStringLiteral("restore"),
         QStringLiteral("[--port PORT] --dir DIR [--recipes-only] [--fast] [--verify] "
                        "[--no-snapshot]"),
         QStringLiteral("Write the backup files in DIR back into the controller."),
         runRestoreCommand},
        {QStringLiteral("history"), QStringLiteral("--dir DIR"),
         QStringLiteral("List the backup in DIR and the earlier backups kept in DIR/History, "
                        "newest first."),
         runHistoryCommand},
        {QStringLiteral("compare"),
         QStringLiteral("[--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to N] "
                        "[--fast]"),
         QStringLiteral("Compare the controller with the backup files in DIR, field by field."),
         runCompareCommand},
        {QStringLiteral("diff"), QStringLiteral("DIR_A DIR_B [--recipes-only]"),
         QStringLiteral("Compare the backups in DIR_A and DIR_B, field by field, as a restore of "
                        "each would write them."),
         runDiffCommand},
        {QStringLiteral("recipe set"), QStringLiteral("--dir DIR RECIPE NAME=VALUE..."),
         QStringLiteral("Set values of recipe RECIPE in the backup in DIR, offline. NAME is a name "
                        "of the file's label line or a parameter number it holds."),
         runRecipeSetCommand},
        {QStringLiteral("recipe copy"), QStringLiteral("--dir DIR FROM TO [--overwrite]"),
         QStringLiteral("Copy recipe FROM to recipe TO in the backup in DIR, offline."),
         runRecipeCopyCommand},
        {QStringLiteral("recipe delete"), QStringLiteral("--dir DIR RECIPE"),
         QStringLiteral("Remove recipe RECIPE from the backup in DIR, offline. A restore cannot "
                        "remove a recipe from a unit: the unit keeps the recipe it has."),
         runRecipeDeleteCommand},
        {QStringLiteral("system set"), QStringLiteral("--dir DIR NAME=VALUE..."),
         QStringLiteral("Set system values in the backup in DIR, offline. NAME is a name of the "
                        "file's label line or a parameter number it holds."),
         runSystemSetCommand},
        {QStringLiteral("mixlog"), QStringLiteral("[--port PORT] --file FILE"),
         QStringLiteral("Append the controller's mix log to FILE."), runMixLogCommand},
        {QStringLiteral("mixlog-export"), QStringLiteral("FILE --csv OUT [--semicolon]"),
         QStringLiteral("Write the records of the mix log FILE to OUT as CSV, each batch once."),
         runMixLogExportCommand},
        {QStringLiteral("mixlog-stats"), QStringLiteral("FILE"),
         QStringLiteral("Print statistics of Final %, Final less Calc Target % and Total Water "
                        "per recipe of the mix log FILE."),
         runMixLogStatsCommand},
        {QStringLiteral("upgrade"), QStringLiteral("[--port PORT] --image FILE [--yes]"),
         QStringLiteral("Replace the controller's firmware with the image FILE."),
         runUpgradeCommand},
        {QStringLiteral("site backup"),
         QStringLiteral("SITE [--dir ROOT] [--jobs N] [--fast] [--unit NAME]... [--json FILE] "
                        "[--trace DIR]"),
         QStringLiteral("Back up every unit of the site file SITE at once, each into its folder; "
                        "a unit that has not changed keeps its backup as it is. With Store=git, "
                        "commit the changed backups and push them to the site's Remote."),
         runSiteBackupCommand},
        {QStringLiteral("site compare"),
         QStringLiteral("SITE [--dir ROOT] [--jobs N] [--fast] [--unit NAME]..."),
         QStringLiteral("Compare every unit of the site file SITE with its backup, at once."),
         runSiteCompareCommand},
        {QStringLiteral("site history"), QStringLiteral("SITE [--dir ROOT]"),
         QStringLiteral("Show each unit's current backup and its last site run's result; with "
                        "Store=git, also its last commit."),
         runSiteHistoryCommand},
        {QStringLiteral("ports"), QStringLiteral("[--assign N DEVICE]"),
         QStringLiteral("Show whether COM1 to COM10 open (and why not) and the serial devices "
                        "present; --assign maps COM port N to DEVICE."),
         runPortsCommand},
    };
    // The reference stays good after the return because the list is static; a plain local list
    // would be gone by then.
    return all;
}

} // namespace zcv::cli
