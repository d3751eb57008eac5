#pragma once

#include <QString>

namespace zcv {

// What a site's store did at the end of a backup run.
struct SiteStoreResult
{
    QString branch;
    QString remote;      // as it may be shown (maskedRemote); empty without one
    QString commit;      // the commit the run made; empty when nothing changed
    bool pushed = false; // the remote holds the branch as it stands
    QString reason;      // why the store failed, in git's words where git said it; empty if not
    qint64 ms = 0;

    bool succeeded() const { return reason.isEmpty(); }
};

} // namespace zcv
