/*
 * Keeps the backed-up files of a site's units in a git repository at the run's root, commits what
 * changed and pushes it when a remote is set. It hooks into a run as its end step: begin() resets
 * the state, then each git command starts the next from its callback, from HEAD and the index
 * through tree, commit and branch to the push. The steps hand on through members such as head_,
 * staged_ and working_, so their order matters. They end in finish(), which logs the store's row
 * and lets the run end.
 */
#include "SiteStore.h"

#include "GitCommand.h"
#include "GitEnvironment.h"
#include "SiteLog.h"
#include "SiteTable.h"

#include "app/ProgressEstimate.h"
#include "app/TextTable.h"
#include "app/WholeFile.h"
#include "backup/BackupFiles.h"
#include "backup/BackupFolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace zcv {
namespace {

// Reads a file of the store's own, to see whether it needs writing; empty when missing.
QByteArray storeFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A longer file is cut here, so it differs from the text wanted and gets rewritten.
    return file.read(64 * 1024);
}

// What the subject says of a unit whose pair changed: the table's CHANGES in words.
QString storeChangeLabel(const UnitReport& report, bool added)
{
    // The order of the checks matters: a first backup can add its files to the store too but is
    // named as such, and None is asked only once new files are ruled out.
    const BackupChange& change = report.change;
    if (change.kind == BackupChange::Kind::First) {
        return QStringLiteral("first backup");
    }
    if (added) {
        return QStringLiteral("added"); // a pair from before the store
    }
    if (change.kind == BackupChange::Kind::None) {
        return QStringLiteral("changed outside a site run");
    }
    if (change.count < 0) {
        return QStringLiteral("changed");
    }
    return change.count == 1 ? QStringLiteral("1 change")
                             : QStringLiteral("%1 changes").arg(change.count);
}

// git's "-z" output: its fields, without the end of the last.
QStringList storeFields(const QByteArray& out)
{
    // Each field ends in a NUL, so "a", NUL, "b", NUL splits into a, b and an empty last part,
    // which is dropped. Empty output gives an empty list.
    QStringList fields = QString::fromUtf8(out).split(QChar(0));
    if (!fields.isEmpty() && fields.last().isEmpty()) {
        fields.removeLast();
    }
    return fields;
}

} // namespace

QByteArray storeIgnoreFile()
{
    return "# Written by zcv site: only each unit's Recipes.ZC5 and System.ZC5 are kept here.\n"
           "# The history, the locks, journals and work files, the site log and the run\n"
           "# summaries stay out.\n"
           "*\n"
           "!*/\n"
           "!/.gitignore\n"
           "!/.gitattributes\n"
           "!Recipes.ZC5\n"
           "!System.ZC5\n"
           "History/\n";
}

QByteArray storeAttributesFile()
{
    return "# Written by zcv site: every byte of a backup as the unit's backup wrote it, in every\n"
           "# clone; no line-end conversion.\n"
           "* -text\n";
}

bool storeWanted(const SiteRun& run)
{
    return run.options().task == SiteTask::Backup && run.site().store.on;
}

SiteStore::SiteStore(QProcessEnvironment from) : from_(std::move(from))
{
    pushTimer_.setSingleShot(true);
    connect(&pushTimer_, &QTimer::timeout, this, [this] {
        // Set before the stop, so that the push's callback can tell a time-out from a cancel.
        pushTooLong_ = true;
        git_->stop();
    });
}

SiteStore::~SiteStore() = default;

void SiteStore::attach(SiteRun& run)
{
    run.setEndStep([this](SiteRun& r, std::function<void()> done) { begin(r, std::move(done)); });
}

void SiteStore::cancel()
{
    // Only a push is broken off; the local steps run on, so the backups still get their commit.
    // begin() leaves the flag alone, so a cancel given while units still run also holds back the
    // push.
    cancelled_ = true;
    if (pushing_) {
        git_->stop();
    }
}

QString SiteStore::gitPath(const QString& name) const
{
    return QDir(root_).filePath(QStringLiteral(".git/") + name);
}

void SiteStore::begin(SiteRun& run, std::function<void()> done)
{
    // Has to be called once the store is through, or the run never finishes and keeps its site
    // lock; finish() does it.
    done_ = std::move(done);
    run_ = &run;
    clock_.start();
    settings_ = run.site().store;
    root_ = run.options().root;
    result_.reset();
    pushTooLong_ = false;
    working_ = {};
    working_.branch = settings_.branch;
    // The masked form is for the result. git needs settings_.remote as it is, so the failure texts
    // from git go through maskedSecrets before they become a reason.
    working_.remote = maskedRemote(settings_.remote);
    branchRef_ = QStringLiteral("refs/heads/") + settings_.branch;
    // Where the branch stood when it last reached this remote: one mark per remote, so that a
    // new Remote gets the whole branch.
    const QByteArray remoteId =
        QCryptographicHash::hash(settings_.remote.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The remote is named by 12 hex digits of its hash, since an address can hold characters, such
    // as a colon, that a ref name may not.
    pushedRef_ = QStringLiteral("refs/zcv-pushed/%1/%2")
                     .arg(QString::fromLatin1(remoteId.left(12)), settings_.branch);
    emit started();

    const QString program = findGit(from_);
    if (program.isEmpty()) {
        finish(QStringLiteral("git not found"));
        return;
    }
    // Looked for before any git command runs, since a leftover lock could make a later step fail
    // halfway.
    if (const QString lock = leftLock(); !lock.isEmpty()) {
        finish(lock);
        return;
    }
    const Result<GitIdentity> written = readAuthor(settings_.author);
    const GitIdentity author = written ? *written : defaultAuthor(from_);
    git_ = std::make_unique<GitCommand>(program, gitEnvironment(from_, settings_, author, root_),
                                        root_);
    if (QFileInfo(gitPath({})).isDir()) {
        pointHead();
    } else {
        initRepository();
    }
}

QString SiteStore::leftLock() const
{
    // git makes these beside what it changes and removes them when done: one left behind is
    // from a git that was killed, or one that runs now. Which, only a person can tell.
    for (const QString& name :
         {QStringLiteral("index.lock"), QStringLiteral("HEAD.lock"), branchRef_ + ".lock",
          pushedRef_ + ".lock", QStringLiteral("packed-refs.lock"),
          QStringLiteral("config.lock")}) {
        const QString path = gitPath(name);
        if (QFileInfo::exists(path)) {
            return QStringLiteral("%1 is left from a git run that did not end: if no git runs "
                                  "in %2, remove it")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(root_));
        }
    }
    return {};
}

void SiteStore::git(const QStringList& arguments, const QString& what,
                    std::function<void(const GitOutput&)> next, const QByteArray& input)
{
    // For steps where any failure ends the store: next runs only after a success. readHead(),
    // pushIfPending() and push() call git_->run themselves, because there a failure can have a
    // meaning of its own.
    git_->run(
        arguments,
        [this, what, next](const GitOutput& output) {
            if (!output.succeeded()) {
                finish(QStringLiteral("%1 failed: %2")
                           .arg(what, maskedSecrets(output.reason(), settings_.remote)));
                return;
            }
            next(output);
        },
        input);
}

void SiteStore::initRepository()
{
    git({QStringLiteral("init"), QStringLiteral("--quiet")}, QStringLiteral("git init"),
        [this](const GitOutput&) { pointHead(); });
}

// symbolic-ref changes only HEAD, not the files in the root, and works for a branch that has no
// commit yet.
void SiteStore::pointHead()
{
    // The site's branch is the one checked out, so that "git log" in the root shows it.
    git({QStringLiteral("symbolic-ref"), QStringLiteral("HEAD"), branchRef_},
        QStringLiteral("commit"), [this](const GitOutput&) { readHead(); });
}

void SiteStore::readHead()
{
    git_->run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
               branchRef_ + QStringLiteral("^{commit}")},
              [this](const GitOutput& output) {
                  // Exit status 1 and no words: the branch has no commit yet.
                  if (!output.succeeded() && (output.exitCode != 1 || !output.err.isEmpty())) {
                      finish(QStringLiteral("commit failed: %1")
                                 .arg(maskedSecrets(output.reason(), settings_.remote)));
                      return;
                  }
                  // Empty from here on means that the next commit is the branch's first;
                  // readTree(), findChanges() and commit() choose by it.
                  head_ = QString::fromLatin1(output.out).trimmed();
                  readTree();
              });
}

void SiteStore::readTree()
{
    // The index as the branch's last commit has it: what this run does not stage stays so.
    const QStringList arguments =
        head_.isEmpty() ? QStringList{QStringLiteral("read-tree"), QStringLiteral("--empty")}
                        : QStringList{QStringLiteral("read-tree"), head_};
    git(arguments, QStringLiteral("commit"), [this](const GitOutput&) { stage(); });
}

void SiteStore::stage()
{
    for (const auto& [name, bytes] : {std::pair{StoreIgnoreFileName, storeIgnoreFile()},
                                      std::pair{StoreAttributesFileName, storeAttributesFile()}}) {
        const QString path = QDir(root_).filePath(QLatin1String(name));
        if (storeFileBytes(path) != bytes) {
            if (const Result<void> written = writeWholeFile(path, bytes); !written) {
                finish(written.text());
                return;
            }
        }
    }
    // The store's two files are staged with the units' files, but a change in them alone makes no
    // commit: findChanges() looks only for the units' paths.
    QStringList paths{QLatin1String(StoreIgnoreFileName), QLatin1String(StoreAttributesFileName)};
    staged_.clear();
    folderLocks_.clear();
    for (const UnitReport& report : run_->reports()) {
        // A unit that failed or was cancelled commits nothing of its own.
        if (!report.succeeded()) {
            continue;
        }
        // A folder refused here ends the whole store step, not just this unit's part, before
        // anything is staged.
        if (const Result<void> kept = checkStoreFolder(report.folder, root_); !kept) {
            finish(QStringLiteral("unit \"%1\": %2").arg(report.unit.name, kept.text()));
            return;
        }
        // The pair is read whole: another program that writes the folder now (a backup, the
        // editor) keeps it until the next run.
        auto lock = std::make_unique<BackupFolderLock>(report.folder);
        if (lock->tryLock() == BackupFolderLock::Attempt::Held) {
            continue;
        }
        // Held until update-index has read the files, or until finish() when a step before that
        // fails.
        folderLocks_.push_back(std::move(lock));
        const QString relative = QDir(root_).relativeFilePath(report.folder);
        // Paths are relative to the root, where git runs: the folder U1 gives the prefix "U1/",
        // and a unit that lives in the root itself gives none.
        const QString prefix = relative == u"." ? QString() : relative + u'/';
        StagedUnit unit{
            &report,
            {prefix + QLatin1String(RecipeFileName), prefix + QLatin1String(SystemFileName)}};
        paths += unit.paths;
        staged_.push_back(unit);
    }
    // --add takes in files that the index does not have yet, --remove drops those gone from the
    // disk, and -- keeps a path that starts with a dash from being read as an option.
    git(QStringList{QStringLiteral("update-index"), QStringLiteral("--add"),
                    QStringLiteral("--remove"), QStringLiteral("--")} +
            paths,
        QStringLiteral("commit"), [this](const GitOutput&) {
            // git has its own copy of the contents now, so the folders are free again before the
            // commit and a push that may take long.
            folderLocks_.clear();
            writeTree();
        });
}

void SiteStore::writeTree()
{
    git({QStringLiteral("write-tree")}, QStringLiteral("commit"), [this](const GitOutput& output) {
        findChanges(QString::fromLatin1(output.out).trimmed());
    });
}

void SiteStore::findChanges(const QString& tree)
{
    // With no earlier commit there is nothing to compare with, so the whole tree is listed and its
    // paths count as added.
    const QStringList arguments =
        head_.isEmpty() ? QStringList{QStringLiteral("ls-tree"), QStringLiteral("-r"),
                                      QStringLiteral("--name-only"), QStringLiteral("-z"), tree}
                        : QStringList{QStringLiteral("diff-tree"),
                                      QStringLiteral("-r"),
                                      QStringLiteral("--name-status"),
                                      QStringLiteral("-z"),
                                      head_,
                                      tree};
    git(arguments, QStringLiteral("commit"), [this, tree](const GitOutput& output) {
        // Each changed path with its status: A added, M changed, D gone.
        QHash<QString, QString> status;
        const QStringList fields = storeFields(output.out);
        if (head_.isEmpty()) {
            for (const QString& path : fields) {
                status.insert(path, QStringLiteral("A"));
            }
        } else {
            // diff-tree gives status and path by turns: M, U1/x, A, U2/x makes two entries, with
            // the path as the key.
            for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
                status.insert(fields[i + 1], fields[i]);
            }
        }
        QStringList labels;
        for (const StagedUnit& unit : staged_) {
            // added stays true only if each changed path of the pair is new: A with M gives false.
            // It means something only when changed is true.
            bool changed = false;
            bool added = true;
            for (const QString& path : unit.paths) {
                if (const auto it = status.constFind(path); it != status.cend()) {
                    changed = true;
                    added = added && *it == u"A";
                }
            }
            if (changed) {
                labels.append(QStringLiteral("%1 (%2)").arg(unit.report->unit.name,
                                                            storeChangeLabel(*unit.report, added)));
            }
        }
        if (labels.isEmpty()) {
            // Without a commit of this run, one from an earlier run may still wait for its push.
            pushIfPending();
        } else {
            commit(tree, labels);
        }
    });
}

QString SiteStore::commitMessage(const QStringList& labels) const
{
    // For a site named Plant the first line could read "Plant: U1 (3 changes), U2 (added)"; the
    // run's table follows as the body.
    const QString site = run_->site().name.isEmpty() ? settings_.branch : run_->site().name;
    return QStringLiteral("%1: %2\n\n%3\n")
        .arg(site, labels.join(QStringLiteral(", ")), alignedRows(siteTable(*run_)).join(u'\n'));
}

void SiteStore::commit(const QString& tree, const QStringList& labels)
{
    // commit-tree only makes the commit object, with the message from its input; no branch shows
    // it until moveBranch(). A first commit has no parent, hence no -p.
    QStringList arguments{QStringLiteral("commit-tree"), tree};
    if (!head_.isEmpty()) {
        arguments << QStringLiteral("-p") << head_;
    }
    git(
        arguments, QStringLiteral("commit"),
        [this](const GitOutput& output) { moveBranch(QString::fromLatin1(output.out).trimmed()); },
        commitMessage(labels).toUtf8());
}

// update-ref compares the branch with head_ before it moves it; an empty head_ means that the
// branch must not exist yet.
void SiteStore::moveBranch(const QString& commit)
{
    // Only from where this run found it: a branch moved meanwhile is not overwritten.
    git({QStringLiteral("update-ref"), QStringLiteral("-m"), QStringLiteral("zcv site backup"),
         branchRef_, commit, head_},
        QStringLiteral("commit"), [this, commit](const GitOutput&) {
            // Set only once the branch has moved. The result keeps the commit even when the push
            // then fails.
            head_ = commit;
            working_.commit = commit;
            pushIfPending();
        });
}

void SiteStore::pushIfPending()
{
    if (settings_.remote.isEmpty() || head_.isEmpty()) {
        finish();
        return;
    }
    git_->run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
               pushedRef_ + QStringLiteral("^{commit}")},
              [this](const GitOutput& output) {
                  // A missing mark leaves the output empty, which cannot equal head_ here, so the
                  // branch is pushed. An equal mark means that this remote got the commit already,
                  // and the network is not needed.
                  if (QString::fromLatin1(output.out).trimmed() == head_) {
                      working_.pushed = true;
                      finish();
                  } else {
                      push();
                  }
              });
}

void SiteStore::push()
{
    if (cancelled_) {
        finish(QStringLiteral("push cancelled"));
        return;
    }
    pushing_ = true;
    pushTimer_.start(pushLimit_);
    // Never forced, never a hook of the repository's.
    git_->run({QStringLiteral("push"), QStringLiteral("--no-verify"), QStringLiteral("--"),
               settings_.remote, branchRef_ + u':' + branchRef_},
              [this](const GitOutput& output) {
                  // Cleared first, so that a later cancel() does not stop the command that records
                  // the push.
                  pushing_ = false;
                  pushTimer_.stop();
                  // Success is asked first: a push that got through just as it was to be stopped
                  // still counts.
                  if (output.succeeded()) {
                      markPushed();
                  } else if (pushTooLong_) {
                      finish(QStringLiteral("push failed: no end within %1")
                                 .arg(formatDuration(pushLimit_.count())));
                  } else if (cancelled_) {
                      finish(QStringLiteral("push cancelled"));
                  } else {
                      finish(QStringLiteral("push failed: %1")
                                 .arg(maskedSecrets(output.reason(), settings_.remote)));
                  }
              });
}

void SiteStore::markPushed()
{
    // The push counts even if the mark cannot be written; the result then has a reason too, and
    // the next run pushes the branch again.
    working_.pushed = true;
    git({QStringLiteral("update-ref"), pushedRef_, head_}, QStringLiteral("recording the push"),
        [this](const GitOutput&) { finish(); });
}

void SiteStore::finish(const QString& reason)
{
    folderLocks_.clear();
    working_.reason = reason;
    working_.ms = clock_.elapsed();
    result_ = working_;
    // As the units' rows: a log that cannot be written does not fail the run.
    (void)appendSiteLogStoreRow(root_, run_->options().wallClock(), *result_);
    // done finishes the run, whose owner may let the store go.
    const auto done = std::exchange(done_, {});
    // The callback sits in a local variable, so it stays alive even if the store is destroyed
    // during the call; no member may be touched afterwards.
    done();
}

} // namespace zcv
