#include "StoreHistory.h"

#include "GitCommand.h"
#include "GitEnvironment.h"

#include "backup/BackupFiles.h"

#include <QDir>
#include <QFileInfo>

namespace zcv {

StoreHistory::StoreHistory(Site site, QString root, QProcessEnvironment from)
    : site_(std::move(site)), root_(std::move(root)), from_(std::move(from))
{}

StoreHistory::~StoreHistory() = default;

void StoreHistory::start(Done done)
{
    done_ = std::move(done);
    commits_.clear();
    if (!QFileInfo(QDir(root_).filePath(QStringLiteral(".git"))).isDir()) {
        done_(QList<UnitCommit>(site_.units.size()));
        return;
    }
    const QString program = findGit(from_);
    if (program.isEmpty()) {
        done_(Failure{FailureKind::BadFile, QStringLiteral("git not found")});
        return;
    }
    git_ = std::make_unique<GitCommand>(
        program, gitEnvironment(from_, site_.store, defaultAuthor(from_), root_), root_);
    git_->run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
               branchRef() + QStringLiteral("^{commit}")},
              [this](const GitOutput& output) {
                  if (output.succeeded()) {
                      next();
                  } else {
                      done_(QList<UnitCommit>(site_.units.size())); // no commit yet
                  }
              });
}

QString StoreHistory::branchRef() const
{
    return QStringLiteral("refs/heads/") + site_.store.branch;
}

void StoreHistory::next()
{
    if (commits_.size() == site_.units.size()) {
        done_(commits_);
        return;
    }
    const QString folder = site_.unitFolder(site_.units[commits_.size()], root_);
    const QString relative = QDir(root_).relativeFilePath(folder);
    const QString prefix = relative == u"." ? QString() : relative + u'/';
    git_->run({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%h %ct"),
               branchRef(), QStringLiteral("--"), prefix + QLatin1String(RecipeFileName),
               prefix + QLatin1String(SystemFileName)},
              [this](const GitOutput& output) {
                  if (!output.succeeded()) {
                      done_(Failure{FailureKind::BadFile,
                                    QStringLiteral("git log failed: %1").arg(output.reason())});
                      return;
                  }
                  UnitCommit commit; // none, when no commit changed the pair
                  const QStringList words = QString::fromLatin1(output.out).trimmed().split(u' ');
                  if (words.size() == 2) {
                      commit.hash = words[0];
                      commit.time = QDateTime::fromSecsSinceEpoch(words[1].toLongLong());
                  }
                  commits_.append(commit);
                  next();
              });
}

} // namespace zcv
