#pragma once

#include "SiteFile.h"
#include "StoreValues.h"

#include <QProcessEnvironment>

namespace zcv {

// The git program on from's search path, absolute; empty when there is none.
QString findGit(const QProcessEnvironment& from);

// The environment git runs in for a site's store in root: of from only what git and what it
// starts need (the search path, the home folder and user, the locale and time zone, the ssh
// agent, a proxy, the desktop session of a credential helper; on Windows the system's folders),
// none of from's own git settings; then the repository and its work tree, the author as author
// and committer, no question on a terminal, only the transports a remote may name, paths taken
// as written, and, with a key or a known-hosts file, the ssh command that uses them.
QProcessEnvironment gitEnvironment(const QProcessEnvironment& from, const SiteStoreSettings& store,
                                   const GitIdentity& author, const QString& root);

// GIT_SSH_COMMAND for a key file and a known-hosts file (either may be empty), which git gives
// to a shell: each file a quoted word, as ssh expands neither "%" nor a blank in it.
QString gitSshCommand(const QString& key, const QString& knownHosts);

} // namespace zcv
