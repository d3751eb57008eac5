#include "GitEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace zcv {
namespace {

// What git, ssh and a credential helper take from the environment of the user who runs them.
const char* const GitPassedVariables[] = {
    "PATH", "HOME", "USER", "LOGNAME", "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES",
    "TZ", "TMPDIR", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "SSH_AUTH_SOCK", "DISPLAY",
    "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "http_proxy", "https_proxy", "no_proxy",
    "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "ALL_PROXY",
    // Windows
    "SYSTEMROOT", "WINDIR", "USERPROFILE", "HOMEDRIVE", "HOMEPATH", "APPDATA", "LOCALAPPDATA",
    "PROGRAMDATA", "TEMP", "TMP", "COMSPEC", "PATHEXT", "USERNAME"};

// text as one word for the POSIX shell that runs GIT_SSH_COMMAND (Git for Windows brings one).
QString gitShellWord(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// ssh expands "%" tokens in file names: a "%" of the name itself is doubled.
QString sshFileName(const QString& path)
{
    QString name = path;
    return name.replace(u'%', QStringLiteral("%%"));
}

} // namespace

QString findGit(const QProcessEnvironment& from)
{
    const QStringList paths =
        from.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    if (paths.isEmpty()) {
        return {};
    }
    return QStandardPaths::findExecutable(QStringLiteral("git"), paths);
}

QString gitSshCommand(const QString& key, const QString& knownHosts)
{
    // BatchMode: a nightly run has nobody to answer a question.
    QStringList words{QStringLiteral("ssh"), QStringLiteral("-o"), QStringLiteral("BatchMode=yes")};
    if (!key.isEmpty()) {
        words << QStringLiteral("-i") << gitShellWord(sshFileName(key)) << QStringLiteral("-o")
              << QStringLiteral("IdentitiesOnly=yes");
    }
    if (!knownHosts.isEmpty()) {
        words << QStringLiteral("-o")
              << gitShellWord(
                     QStringLiteral("UserKnownHostsFile=\"%1\"").arg(sshFileName(knownHosts)))
              << QStringLiteral("-o") << QStringLiteral("StrictHostKeyChecking=yes");
    }
    return words.join(u' ');
}

QProcessEnvironment gitEnvironment(const QProcessEnvironment& from, const SiteStoreSettings& store,
                                   const GitIdentity& author, const QString& root)
{
    QProcessEnvironment env;
    for (const char* name : GitPassedVariables) {
        const QString key = QLatin1String(name);
        if (from.contains(key)) {
            env.insert(key, from.value(key));
        }
    }
    env.insert(QStringLiteral("GIT_DIR"), QDir(root).filePath(QStringLiteral(".git")));
    env.insert(QStringLiteral("GIT_WORK_TREE"), root);
    env.insert(QStringLiteral("GIT_AUTHOR_NAME"), author.name);
    env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), author.email);
    env.insert(QStringLiteral("GIT_COMMITTER_NAME"), author.name);
    env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), author.email);
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // The transports of the remotes the site file takes; never a remote helper such as ext::.
    env.insert(QStringLiteral("GIT_ALLOW_PROTOCOL"), QStringLiteral("file:git:ssh:https"));
    env.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1"));
    if (!store.remoteKey.isEmpty() || !store.remoteKnownHosts.isEmpty()) {
        env.insert(QStringLiteral("GIT_SSH_COMMAND"),
                   gitSshCommand(store.remoteKey, store.remoteKnownHosts));
    }
    return env;
}

} // namespace zcv
