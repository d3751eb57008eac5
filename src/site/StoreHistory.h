#pragma once

#include "SiteFile.h"

#include <QDateTime>
#include <QObject>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace zcv {

class GitCommand;

// The last commit that changed a unit's pair; no hash when none did.
struct UnitCommit
{
    QString hash; // short
    QDateTime time;
};

// For each unit of a site with a store, the last commit on the site's branch that changed its
// pair, asked of git one unit after another on the thread that made it, without waiting.
class StoreHistory final : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Result<QList<UnitCommit>>& commits)>;

    StoreHistory(Site site, QString root,
                 QProcessEnvironment from = QProcessEnvironment::systemEnvironment());
    ~StoreHistory() override;

    // done gets one per unit, in the site's order (none for each while the root holds no
    // repository or the branch no commit), or why git could not be asked ("git not found").
    void start(Done done);

private:
    void next();
    QString branchRef() const;

    Site site_;
    QString root_;
    QProcessEnvironment from_;
    std::unique_ptr<GitCommand> git_;
    QList<UnitCommit> commits_;
    Done done_;
};

} // namespace zcv
