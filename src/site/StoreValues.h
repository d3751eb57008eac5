#pragma once

#include "link/Result.h"

#include <QProcessEnvironment>
#include <QString>

namespace zcv {

// The values of a site's store keys, checked as git would take them, and the secrets a remote's
// address may hold kept out of what is shown. Each refusal is of kind Usage and gives the reason
// alone, which the site file's reader puts after the file and line.

// "Plant North" -> "plant-north": lower case, every run of characters other than letters and
// digits one "-", none at either end. Empty for a name without a letter or digit.
QString branchFromSiteName(const QString& name);

// Refuses a name that git refuses for a branch (as "git check-ref-format --branch" does).
Result<void> checkBranchName(const QString& name);

// Refuses a remote that is none of ssh://, https://, git://, file://, [user@]host:path or a
// path: a remote helper ("ext::", "fd::"), another kind of address, a value that begins with "-"
// or whose host does, and control characters.
Result<void> checkRemote(const QString& remote);
// Whether git takes remote as a path on this machine (no URL and no host:path).
bool isPathRemote(const QString& remote);

struct GitIdentity
{
    QString name;
    QString email;
};
// "Name <email>", as git writes an author.
Result<GitIdentity> readAuthor(const QString& text);
// "zcv site <user@host>": the user of env, on this machine.
GitIdentity defaultAuthor(const QProcessEnvironment& env);

// Refuses a unit's folder that the store cannot keep: outside root, or inside its ".git".
// Both absolute and cleaned.
Result<void> checkStoreFolder(const QString& folder, const QString& root);

// remote as it may be shown: a password in an address masked ("https://user:***@host/x"), and
// the whole user part of an https address, which is the token itself on many servers.
QString maskedRemote(const QString& remote);
// text (git's own messages) with every address's password masked as maskedRemote does, and
// remote's password wherever it stands.
QString maskedSecrets(const QString& text, const QString& remote);

} // namespace zcv
