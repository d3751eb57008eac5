#pragma once

#include "BackupHistory.h"

#include "link/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zcv {

// A backup never writes over the files it replaces. It reads the unit into
// ".System.ZC5.new" and ".Recipes.ZC5.new" beside them; only a backup that succeeded replaces
// the pair, in steps that a journal names so that a run killed half way can be finished:
//   1. an entry folder in History/ for the earlier files (named by their file time);
//   2. the journal ".backup-journal": the step, the entry, the files;
//   3. the earlier files moved into the entry, and its entry.ini;
//   4. the new files renamed into place;
//   5. the journal removed.
inline constexpr char JournalFileName[] = ".backup-journal";
inline constexpr char NewFileSuffix[] = ".new";

// ".System.ZC5.new" for "System.ZC5".
QString newFileName(const QString& fileName);

// Lets a test stop the replacement after a step, as a killed run would, or fail a step, as a
// medium that refuses it would. Steps count from 1.
enum class StepFate { Go, Fail, Stop };
using StepHook = std::function<StepFate(int step)>;

// How a replacement that did not fail ended: Stopped when the hook stopped it after a step.
enum class ReplacementEnd { Replaced, Stopped };

// "Error replacing Recipes.ZC5 - Backup cancelled", of kind DiskWrite: file could not be
// replaced.
Failure replacementFailed(const QString& file);

// Replaces each file of names in folder by its new file (which must exist); the earlier files
// go into a history entry of kind (the journal keeps it, so a run killed half way names the
// entry as well). A step that fails undoes the steps before it: the earlier files are back in
// place and the new files still beside them, and the failure names the target that could not
// be replaced.
Result<ReplacementEnd> replaceBackupFiles(const QString& folder, const QStringList& names,
                                          const StepHook& hook = {},
                                          HistoryKind kind = HistoryKind::Replaced);

// Moves the new files left in folder into an "incomplete" history entry.
Result<void> keepNewFilesAsIncomplete(const QString& folder);

// Puts a folder in order before a job uses it: finishes the replacement that a journal names,
// or undoes it when it cannot be finished; keeps new files left by a killed run as an
// incomplete entry; gives an entry.ini of kind "incomplete" to an entry folder left without
// one, and removes one left empty. The caller holds the folder's lock. A failure is of kind
// DiskWrite, and says why.
Result<void> settleLockedFolder(const QString& folder);

// Whether settleLockedFolder would find anything to do.
bool folderNeedsSettling(const QString& folder);

} // namespace zcv
