// zcv restore [--port PORT] --dir DIR [--recipes-only] [--fast] [--verify] [--no-snapshot]

#include "CompareOutput.h"
#include "ShellQuote.h"
#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/CompareJob.h"
#include "backup/RestoreJob.h"

#include <QDir>

namespace zcv::cli {

// Gathers every option into a RestoreRequest before the port is opened, so a usage error cannot
// interrupt a transfer. Then it takes one of two paths: a plain restore, or a restore followed by
// a comparison whose result can change the exit status.
int runRestoreCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addPortOption();
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("Folder of the backup files, or an entry of its History."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("recipes-only"),
                      QStringLiteral("Restore the recipes only, not the system parameters.")});
    parser.addFastOption();
    parser.addOption({QStringLiteral("verify"),
                      QStringLiteral("After a restore that finished, compare the controller with "
                                     "the files as \"zcv compare\" does, over the recipes the "
                                     "file holds; exit 1 on any difference.")});
    parser.addOption({QStringLiteral("no-snapshot"),
                      QStringLiteral("Do not first save what the restore overwrites into a "
                                     "\"before restore\" entry of the folder's History.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    RestoreRequest request;
    request.folder = parser.required(QStringLiteral("dir"));
    const PortChoice port = parser.port(env.configPath);
    request.recipesOnly = parser.isSet(QStringLiteral("recipes-only"));
    request.mode = parser.transferMode();
    // The option is worded as a refusal, so its value is inverted: a snapshot is asked for unless
    // --no-snapshot is given.
    request.snapshot = !parser.isSet(QStringLiteral("no-snapshot"));
    const bool verify = parser.isSet(QStringLiteral("verify"));

    CliSession session(env);
    session.setCtrlCCancels(true);
    if (!session.openPort(port)) {
        return ExitJobFailed;
    }
    // A restore stopped part-way says how to undo it: restore the snapshot it took.
    QString snapshot;
    // Ties the connection to this scope. It is declared after snapshot and session, so it is
    // destroyed before them and the handler cannot write to a snapshot that is gone.
    QObject receiver;
    QObject::connect(&session.line(), &LineSession::jobEvent, &receiver, [&](const JobEvent& e) {
        if (const RestoreSnapshotTaken* taken = e.as<RestoreSnapshotTaken>()) {
            snapshot = taken->path;
        }
    });
    // Prints the undo command only for a cancelled restore that reported a snapshot and whose text
    // differs from the plain restoreCancelledText(false, {}). Any other failure gets no hint. The
    // path is quoted so that the printed command can be pasted into a POSIX shell even with blanks
    // in it.
    const auto undoHint = [&](const JobOutcome& outcome) {
        if (outcome.kind() == FailureKind::Cancelled && !snapshot.isEmpty() &&
            outcome.text() != restoreCancelledText(false, {})) {
            env.console.error(QStringLiteral("zcv: to undo it: zcv restore --dir %1")
                                  .arg(shellQuoted(QDir::toNativeSeparators(snapshot))));
        }
    };
    if (!verify) {
        const JobOutcome outcome =
            session.run([&](JobContext& ctx) { return runRestore(ctx, request); });
        undoHint(outcome);
        return session.finish(outcome);
    }
    // The compare's reading texts stay off standard output; its result goes there.
    const VerifiedRestoreResult result = session.run<VerifiedRestoreResult>([&](JobContext& ctx) {
        return runVerifiedRestore(ctx, request, [&] { session.setStatusPrinted(false); });
    });
    const JobOutcome& outcome = result.outcome();
    // Null when the result holds no VerifiedRestore. A value without a comparison is a separate
    // case, so both levels are tested before the comparison is used.
    const VerifiedRestore* verified = result.value();
    undoHint(outcome);
    if (verified && verified->comparison) {
        printComparison(env.console, *verified->comparison);
    } else if (verified) {
        env.console.print(outcome.text()); // why the unit could not be read back
    }
    const int status = session.finish(outcome);
    // Differences outrank the status of the job: a restore and compare that both ran through but
    // found two differences still return ExitJobFailed. finish() is called in either case.
    const bool differs =
        verified && verified->comparison && verified->comparison->differences() > 0;
    return differs ? int(ExitJobFailed) : status;
}

} // namespace zcv::cli
