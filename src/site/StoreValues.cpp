#include "StoreValues.h"

#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace zcv {
namespace {

const QString StoreRemoteForms =
    QStringLiteral("give ssh://, https://, git://, file://, user@host:path or a path");

Failure storeRefused(const QString& why)
{
    return {FailureKind::Usage, why};
}

bool storeHasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The scheme of "scheme://...", as git reads one; empty for anything else.
QString storeUrlScheme(const QString& remote)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    return scheme.match(remote).captured(1);
}

// "D:/..." or "D:\...": a path on Windows, where git takes it as one; elsewhere a host "D".
bool storeHasDriveLetter(const QString& remote)
{
#ifdef Q_OS_WIN
    return remote.size() >= 2 && remote[0].isLetter() && remote[1] == u':' &&
           (remote.size() == 2 || remote[2] == u'/' || remote[2] == u'\\');
#else
    Q_UNUSED(remote);
    return false;
#endif
}

// The user part of "scheme://user[:password]@host..." with where it stands, or nothing.
struct StoreUserPart
{
    qsizetype start = -1; // after "://"
    qsizetype size = 0;   // up to the "@"
};
StoreUserPart storeUserPartOf(const QString& url)
{
    const QString scheme = storeUrlScheme(url);
    if (scheme.isEmpty()) {
        return {};
    }
    const qsizetype start = scheme.size() + 3;
    qsizetype end = url.indexOf(u'/', start);
    end = end < 0 ? url.size() : end;
    const qsizetype at = url.lastIndexOf(u'@', end - 1);
    if (at < start) {
        return {};
    }
    return {start, at - start};
}

// A user part as it may be shown: "user:***", or "***" for an https address's lone user.
QString storeMaskedUserPart(const QString& scheme, const QString& userPart)
{
    const qsizetype colon = userPart.indexOf(u':');
    if (colon >= 0) {
        return userPart.left(colon) + QStringLiteral(":***");
    }
    return scheme.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? QStringLiteral("***")
                                                                         : userPart;
}

// The secrets of remote's user part, as written and decoded: its password, or the lone user of
// an https address.
QStringList storeSecretsOf(const QString& remote)
{
    const StoreUserPart part = storeUserPartOf(remote);
    if (part.start < 0) {
        return {};
    }
    const QString userPart = remote.mid(part.start, part.size);
    const qsizetype colon = userPart.indexOf(u':');
    QString secret;
    if (colon >= 0) {
        secret = userPart.mid(colon + 1);
    } else if (storeMaskedUserPart(storeUrlScheme(remote), userPart) != userPart) {
        secret = userPart;
    }
    if (secret.isEmpty()) {
        return {};
    }
    QStringList secrets{secret};
    const QString decoded = QUrl::fromPercentEncoding(secret.toUtf8());
    if (decoded != secret) {
        secrets.append(decoded);
    }
    return secrets;
}

} // namespace

QString branchFromSiteName(const QString& name)
{
    QString branch;
    bool gap = false;
    for (const QChar c : name) {
        if (c.isLetterOrNumber()) {
            if (gap && !branch.isEmpty()) {
                branch += u'-';
            }
            gap = false;
            branch += c.toLower();
        } else {
            gap = true;
        }
    }
    return branch;
}

Result<void> checkBranchName(const QString& name)
{
    const auto refused = [&](const QString& why) {
        return storeRefused(
            QStringLiteral("Branch \"%1\" is no name git takes for a branch: %2").arg(name, why));
    };
    if (name.isEmpty()) {
        return storeRefused(QStringLiteral("Branch must not be empty"));
    }
    if (name.startsWith(u'-')) {
        return refused(QStringLiteral("it begins with \"-\""));
    }
    if (name == u"HEAD" || name == u"@") {
        return refused(QStringLiteral("git keeps \"%1\" for itself").arg(name));
    }
    if (storeHasControlCharacter(name)) {
        return refused(QStringLiteral("it holds a control character"));
    }
    for (const QChar c : QStringLiteral(" ~^:?*[\\")) {
        if (name.contains(c)) {
            return refused(c == u' ' ? QStringLiteral("it holds a blank")
                                     : QStringLiteral("it holds \"%1\"").arg(c));
        }
    }
    for (const QString& part : {QStringLiteral(".."), QStringLiteral("@{")}) {
        if (name.contains(part)) {
            return refused(QStringLiteral("it holds \"%1\"").arg(part));
        }
    }
    if (name.endsWith(u'.')) {
        return refused(QStringLiteral("it ends with \".\""));
    }
    for (const QString& part : name.split(u'/')) {
        if (part.isEmpty()) {
            return refused(QStringLiteral("a part between \"/\" is empty"));
        }
        if (part.startsWith(u'.')) {
            return refused(QStringLiteral("a part begins with \".\""));
        }
        if (part.endsWith(QLatin1String(".lock"))) {
            return refused(QStringLiteral("a part ends with \".lock\""));
        }
    }
    return {};
}

bool isPathRemote(const QString& remote)
{
    const qsizetype colon = remote.indexOf(u':');
    const qsizetype slash = remote.indexOf(u'/');
    return colon < 0 || (slash >= 0 && slash < colon) || storeHasDriveLetter(remote);
}

Result<void> checkRemote(const QString& remote)
{
    if (remote.isEmpty()) {
        return storeRefused(QStringLiteral("Remote must not be empty: leave it out to keep the "
                                           "commits in the site's folder"));
    }
    if (remote.startsWith(u'-')) {
        return storeRefused(QStringLiteral("Remote must not begin with \"-\""));
    }
    if (storeHasControlCharacter(remote)) {
        return storeRefused(QStringLiteral("Remote holds a control character"));
    }
    // git hands "helper::address" to a program of that name; "ext::" runs a command.
    static const QRegularExpression helper(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*::"));
    if (helper.match(remote).hasMatch()) {
        return storeRefused(QStringLiteral("Remote \"%1\" names a remote helper: %2")
                                .arg(remote, StoreRemoteForms));
    }
    const QString scheme = storeUrlScheme(remote);
    QString host;
    if (!scheme.isEmpty()) {
        static const QStringList taken = {QStringLiteral("ssh"), QStringLiteral("https"),
                                          QStringLiteral("git"), QStringLiteral("file")};
        if (!taken.contains(scheme)) {
            return storeRefused(QStringLiteral("Remote \"%1\" is of a kind the store does not "
                                               "take: %2")
                                    .arg(maskedRemote(remote), StoreRemoteForms));
        }
        const StoreUserPart part = storeUserPartOf(remote);
        const qsizetype start = part.start >= 0 ? part.start + part.size + 1 : scheme.size() + 3;
        host = remote.mid(start).section(u'/', 0, 0);
        if (host.isEmpty() && scheme != u"file") {
            return storeRefused(
                QStringLiteral("Remote \"%1\" names no host").arg(maskedRemote(remote)));
        }
        if (part.start >= 0 && remote.mid(part.start).startsWith(u'-')) {
            return storeRefused(QStringLiteral("Remote's user must not begin with \"-\""));
        }
    } else if (!isPathRemote(remote)) {
        host = remote.left(remote.indexOf(u':')).section(u'@', -1);
        if (host.isEmpty()) {
            return storeRefused(
                QStringLiteral("Remote \"%1\" names no host").arg(maskedRemote(remote)));
        }
    }
    if (host.startsWith(u'-')) {
        return storeRefused(QStringLiteral("Remote's host must not begin with \"-\""));
    }
    return {};
}

Result<GitIdentity> readAuthor(const QString& text)
{
    static const QRegularExpression author(QStringLiteral("^([^<>]*[^<>\\s])\\s*<([^<>\\s]+)>$"));
    const QRegularExpressionMatch match = author.match(text);
    if (!match.hasMatch() || storeHasControlCharacter(text)) {
        return storeRefused(QStringLiteral("Author must be written as Name <email>"));
    }
    return GitIdentity{match.captured(1), match.captured(2)};
}

GitIdentity defaultAuthor(const QProcessEnvironment& env)
{
    QString user;
    for (const char* key : {"USER", "LOGNAME", "USERNAME"}) {
        user = env.value(QLatin1String(key));
        if (!user.isEmpty()) {
            break;
        }
    }
    const QString host = QSysInfo::machineHostName();
    return {QStringLiteral("zcv site"),
            QStringLiteral("%1@%2").arg(user.isEmpty() ? QStringLiteral("zcv") : user,
                                        host.isEmpty() ? QStringLiteral("localhost") : host)};
}

Result<void> checkStoreFolder(const QString& folder, const QString& root)
{
    const QString relative = QDir(root).relativeFilePath(folder);
    if (relative == u".." || relative.startsWith(QLatin1String("../")) ||
        QDir::isAbsolutePath(relative)) {
        return storeRefused(
            QStringLiteral("its folder %1 lies outside the site's folder %2, which the store "
                           "keeps")
                .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(root)));
    }
    for (const QString& part : relative.split(u'/')) {
        if (part.compare(QLatin1String(".git"), Qt::CaseInsensitive) == 0) {
            return storeRefused(QStringLiteral("its folder %1 lies in the repository's own "
                                               "\".git\" folder")
                                    .arg(QDir::toNativeSeparators(folder)));
        }
    }
    return {};
}

QString maskedRemote(const QString& remote)
{
    const StoreUserPart part = storeUserPartOf(remote);
    if (part.start < 0) {
        return remote;
    }
    QString masked = remote;
    return masked.replace(
        part.start, part.size,
        storeMaskedUserPart(storeUrlScheme(remote), remote.mid(part.start, part.size)));
}

QString maskedSecrets(const QString& text, const QString& remote)
{
    QString masked = text;
    for (const QString& secret : storeSecretsOf(remote)) {
        masked.replace(secret, QStringLiteral("***"));
    }
    // Any address in git's words, also one that a server redirected to.
    static const QRegularExpression address(
        QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s/@'\"]*@"));
    QString out;
    qsizetype from = 0;
    for (auto it = address.globalMatch(masked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += masked.mid(from, match.capturedStart() - from);
        out += maskedRemote(match.captured() + u'/').chopped(1);
        from = match.capturedEnd();
    }
    return out + masked.mid(from);
}

} // namespace zcv
