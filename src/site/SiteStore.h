#pragma once

#include "SiteRun.h"
#include "SiteStoreResult.h"
#include "StoreValues.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zcv {

class BackupFolderLock;
class GitCommand;
struct GitOutput;

// The files of the store's repository that keep out all but the units' pairs, and keep every
// byte of them as it is.
inline constexpr char StoreIgnoreFileName[] = ".gitignore";
inline constexpr char StoreAttributesFileName[] = ".gitattributes";
QByteArray storeIgnoreFile();
QByteArray storeAttributesFile();

// Whether the store follows run: a backup of a site with Store=git.
bool storeWanted(const SiteRun& run);

// A site's store, the end step of its backup run, under the site lock: the units' pairs
// committed to the git repository in the site's root, and the site's branch pushed to its
// Remote. The repository is made on the first run. Only each unit's Recipes.ZC5 and System.ZC5
// are tracked; a unit that did not succeed keeps what the last commit holds of it. A run that
// leaves the tracked pairs as the last commit has them makes no commit; one that does makes
// one, named by the site and each changed unit. The branch is pushed after a commit, and after
// a run without one while earlier commits have not reached the remote. Nothing is ever forced
// or rewritten. git runs as a program, one command after another, on the run's thread without
// waiting for it. The store's row goes into the site log.
class SiteStore final : public QObject
{
    Q_OBJECT
public:
    // How long a push may take before it is stopped: a server that accepts the connection but
    // never answers must not hold the site lock until the next night.
    static constexpr std::chrono::milliseconds PushLimit = std::chrono::minutes(10);

    // git's environment is made of from's (see gitEnvironment), and git found on its PATH.
    explicit SiteStore(QProcessEnvironment from = QProcessEnvironment::systemEnvironment());
    // A git still running is killed: a lock it leaves in the repository is reported by the
    // next run.
    ~SiteStore() override;

    // Becomes run's end step.
    void attach(SiteRun& run);
    // Ends the store before its push, or stops the push under way; what was committed stays,
    // and the next run pushes it.
    void cancel();
    void setPushLimit(std::chrono::milliseconds limit) { pushLimit_ = limit; }

    bool isRunning() const { return done_ != nullptr; }
    // Once the store has ended.
    const std::optional<SiteStoreResult>& result() const { return result_; }

signals:
    void started();

private:
    // A unit whose pair this run may commit, with the paths of its files below the root.
    struct StagedUnit
    {
        const UnitReport* report = nullptr;
        QStringList paths;
    };

    void begin(SiteRun& run, std::function<void()> done);
    void initRepository();
    void pointHead();
    void readHead();
    void readTree();
    void stage();
    void writeTree();
    void findChanges(const QString& tree);
    void commit(const QString& tree, const QStringList& changed);
    void moveBranch(const QString& commit);
    void pushIfPending();
    void push();
    void markPushed();
    void finish(const QString& reason = {});

    // Runs git; a failure ends the store with "<what> failed: <git's reason>".
    void git(const QStringList& arguments, const QString& what,
             std::function<void(const GitOutput&)> next, const QByteArray& input = {});
    QString gitPath(const QString& name) const;
    QString leftLock() const;
    QString commitMessage(const QStringList& labels) const;

    QProcessEnvironment from_;
    std::chrono::milliseconds pushLimit_ = PushLimit;
    std::function<void()> done_;
    SiteRun* run_ = nullptr;
    SiteStoreSettings settings_;
    QString root_;
    QString branchRef_;
    QString pushedRef_;
    std::unique_ptr<GitCommand> git_;
    QString head_; // the branch's commit, once read; empty before its first
    std::vector<StagedUnit> staged_;
    std::vector<std::unique_ptr<BackupFolderLock>> folderLocks_;
    QElapsedTimer clock_;
    QTimer pushTimer_;
    bool pushing_ = false;
    bool cancelled_ = false;
    bool pushTooLong_ = false;
    SiteStoreResult working_;
    std::optional<SiteStoreResult> result_;
};

} // namespace zcv
