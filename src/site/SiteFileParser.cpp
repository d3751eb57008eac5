/*
 * Turns the text of a site file into a checked Site, or into a failure that names the line at
 * fault. Lines are read in order: a header opens a section, a key line goes to the newest section,
 * and units gather as drafts that also hold the lines their keys stood on. Whatever depends on the
 * whole file waits until the last line is read: the site's folder, the inherited Fast, clashes
 * between units, and the store's branch and folders. The first refusal ends the parse, so a Site
 * comes out only when every check has passed.
 */
#include "SiteFileParser.h"

#include "StoreValues.h"
#include "UnitPort.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace zcv {
namespace {

// The spellings in these lists are the canonical ones: readKey finds a key here without regard to
// case and hands on the list's spelling, which the branches that follow compare exactly. A key
// added to a list therefore needs a branch of its own, as the last function in each chain accepts
// a key it has no branch for without storing anything.
const QString SiteSectionName = QStringLiteral("Site");
const QStringList SiteKeys = {QStringLiteral("Name"),
                              QStringLiteral("Folder"),
                              QStringLiteral("Retries"),
                              QStringLiteral("Jobs"),
                              QStringLiteral("Fast"),
                              QStringLiteral("Store"),
                              QStringLiteral("Remote"),
                              QStringLiteral("Branch"),
                              QStringLiteral("Author"),
                              QStringLiteral("RemoteKey"),
                              QStringLiteral("RemoteKnownHosts")};
// The keys that only a store takes.
const QStringList SiteStoreKeys = {QStringLiteral("Remote"), QStringLiteral("Branch"),
                                   QStringLiteral("Author"), QStringLiteral("RemoteKey"),
                                   QStringLiteral("RemoteKnownHosts")};
const QStringList SiteUnitKeys = {QStringLiteral("Port"), QStringLiteral("Folder"),
                                  QStringLiteral("RecipesOnly"), QStringLiteral("Fast")};

bool sameSiteName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Looks at the start of a line only, so in "Name=North ; old" the value is "North ; old".
bool isSiteComment(const QString& trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// A whole number of at least lowest in plain digits ("03" is 3), or none for anything else.
std::optional<int> siteWholeNumber(const QString& text, int lowest)
{
    // toInt alone would also take a sign, as in "+3". Empty text passes this loop and is refused
    // below, because toInt fails on it, as it does on a number too large for an int.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < lowest) {
        return std::nullopt;
    }
    return n;
}

// Takes exactly "0" or "1"; "01", "yes" or an empty value gives none, which the callers refuse.
std::optional<bool> siteSwitch(const QString& text)
{
    if (text == u"0" || text == u"1") {
        return text == u"1";
    }
    return std::nullopt;
}

// A section while the file is read: what a later line or check needs of it.
struct SiteSection
{
    QString name; // as written
    int line = 0;
    qsizetype unit = -1;      // index into the units, or -1 for [Site]
    QHash<QString, int> keys; // canonical key -> its line
};

// A unit while the file is read, with the lines that the checks across units name.
struct SiteUnitDraft
{
    SiteUnit unit;
    int portLine = 0;   // 0: no Port given
    int folderLine = 0; // 0: the folder is the unit's name
    // Stays empty without a Fast key, which keeps "not given" apart from "Fast=0": only the former
    // takes the site's value.
    std::optional<bool> fast;
};

// Serves one parse: the fields fill up as lines are read and nothing resets them, so a second text
// needs a new object.
class SiteFileParser
{
public:
    explicit SiteFileParser(const QString& path) : path_(path) {}

    Result<Site> parse(const QString& text);

private:
    Result<void> readLine(const QString& trimmed);
    Result<void> startSection(const QString& header);
    Result<void> readKey(const QString& key, const QString& value);
    Result<void> readSiteKey(const QString& key, const QString& value);
    Result<void> readStoreKey(const QString& key, const QString& value);
    Result<void> readUnitKey(SiteUnitDraft& draft, const QString& key, const QString& value);
    Result<void> checkUnits(const Site& site) const;
    Result<void> checkStore();
    QString siteFilePath(const QString& value) const;

    // For checks made after the reading, which know the line of a key or header from the sections
    // and drafts.
    Failure refusedAt(int line, const QString& what) const
    {
        return {FailureKind::Usage,
                QStringLiteral("%1:%2: %3").arg(path_, QString::number(line), what)};
    }
    // Names the line being read. Once the reading is over line_ stays at the last line, so later
    // checks must use refusedAt.
    Failure refused(const QString& what) const { return refusedAt(line_, what); }

    QString path_;
    int line_ = 0;
    Site site_;
    QString siteFolder_; // [Site] Folder as written
    QList<SiteSection> sections_;
    QList<SiteUnitDraft> drafts_;
};

Result<Site> SiteFileParser::parse(const QString& text)
{
    // Windows line ends need no handling here: the "\r" left at the end of a piece goes with
    // trimmed(). A text ending in "\n" yields one last empty piece, which readLine skips.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        line_ = int(i + 1);
        if (const Result<void> read = readLine(lines[i].trimmed()); !read) {
            return read.failure();
        }
    }

    site_.filePath = path_;
    // filePath leaves an absolute Folder as it is. For a site file /srv/plant/site.ini,
    // Folder=../Backups becomes /srv/plant/../Backups and, cleaned, /srv/Backups.
    const QDir fileFolder(QFileInfo(path_).absolutePath());
    site_.folder = QDir::cleanPath(siteFolder_.isEmpty() ? fileFolder.path()
                                                         : fileFolder.filePath(siteFolder_));
    // Done only now because [Site] may stand below the units, so its Fast is not known while they
    // are read. With Fast=1 there, a unit without the key gets true and one with Fast=0 keeps
    // false.
    for (SiteUnitDraft& draft : drafts_) {
        draft.unit.fast = draft.fast.value_or(site_.fast);
        site_.units.append(draft.unit);
    }
    if (site_.units.isEmpty()) {
        return Failure{
            FailureKind::Usage,
            QStringLiteral("%1: no unit: add a section with a Port for each unit").arg(path_)};
    }
    // Both checks resolve the units' folders against site_.folder, so it must be set before them.
    if (const Result<void> checked = checkUnits(site_); !checked) {
        return checked.failure();
    }
    if (const Result<void> checked = checkStore(); !checked) {
        return checked.failure();
    }
    return site_;
}

Result<void> SiteFileParser::readLine(const QString& trimmed)
{
    if (trimmed.isEmpty() || isSiteComment(trimmed)) {
        return {};
    }
    // Tested before the search for "=", so a header such as [Line=2] is a section and not a key.
    if (trimmed.startsWith(u'[')) {
        return startSection(trimmed);
    }
    // The first "=" splits the line, so a value may hold more of them: "Name=A=B" gives the key
    // Name and the value "A=B".
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0) {
        return refused(QStringLiteral("\"%1\" is no [section], key=value or comment").arg(trimmed));
    }
    const QString key = trimmed.left(eq).trimmed();
    if (key.isEmpty()) {
        return refused(QStringLiteral("\"%1\" has no key before \"=\"").arg(trimmed));
    }
    // readKey takes the last section without checking that there is one; this refusal is what
    // guarantees it.
    if (sections_.isEmpty()) {
        return refused(QStringLiteral("key \"%1\" before any section").arg(key));
    }
    return readKey(key, trimmed.mid(eq + 1).trimmed());
}

Result<void> SiteFileParser::startSection(const QString& header)
{
    if (!header.endsWith(u']')) {
        return refused(QStringLiteral("section header \"%1\" does not end with \"]\"").arg(header));
    }
    // The header starts with "[" and ends with "]", so it has at least two characters and the
    // length cannot go negative: "[]" gives an empty name, "[ Mixer 1 ]" gives "Mixer 1".
    const QString name = header.mid(1, header.size() - 2).trimmed();
    if (name.isEmpty()) {
        return refused(QStringLiteral("section header \"%1\" has no name").arg(header));
    }
    // Covers a second [Site] as well as a repeated unit, so a section's keys stand in one place
    // and checkStore can stop at the first [Site] it finds.
    for (const SiteSection& earlier : sections_) {
        if (sameSiteName(earlier.name, name)) {
            return refused(QStringLiteral("duplicate section [%1] (first on line %2)")
                               .arg(name, QString::number(earlier.line)));
        }
    }
    SiteSection section{name, line_, -1, {}};
    if (!sameSiteName(name, SiteSectionName)) {
        // The size before the append is the index the new draft will have. An index stays right
        // when drafts_ grows, where a pointer into the list could be left dangling.
        section.unit = drafts_.size();
        SiteUnitDraft draft;
        draft.unit.name = name;
        draft.unit.folder = name;
        // Counted from 1, so a unit that was read has a line above 0. siteFileText relies on this:
        // it finds a unit's section by this line and takes 0 for a unit that has no section yet.
        draft.unit.line = line_;
        drafts_.append(draft);
    }
    sections_.append(section);
    return {};
}

Result<void> SiteFileParser::readKey(const QString& key, const QString& value)
{
    SiteSection& section = sections_.last();
    const QStringList& known = section.unit < 0 ? SiteKeys : SiteUnitKeys;
    // Unit sections and [Site] have separate lists, so Port in [Site] or Jobs in a unit is refused
    // as unknown.
    const auto canonical = std::find_if(known.begin(), known.end(),
                                        [&](const QString& k) { return sameSiteName(k, key); });
    if (canonical == known.end()) {
        return refused(QStringLiteral("unknown key \"%1\" in [%2]").arg(key, section.name));
    }
    if (const auto first = section.keys.constFind(*canonical); first != section.keys.cend()) {
        return refused(QStringLiteral("duplicate key \"%1\" in [%2] (first on line %3)")
                           .arg(key, section.name, QString::number(*first)));
    }
    // Stored under the canonical spelling, so "port" after "Port" counts as a duplicate and
    // checkStore can look lines up by the names in its lists.
    section.keys.insert(*canonical, line_);
    if (section.unit < 0) {
        return readSiteKey(*canonical, value);
    }
    return readUnitKey(drafts_[section.unit], *canonical, value);
}

Result<void> SiteFileParser::readSiteKey(const QString& key, const QString& value)
{
    if (key == u"Name") {
        site_.name = value;
    } else if (key == u"Folder") {
        siteFolder_ = value;
    } else if (key == u"Retries") {
        // 0 is allowed for Retries, while Jobs below starts at 1.
        const std::optional<int> n = siteWholeNumber(value, 0);
        if (!n) {
            return refused(QStringLiteral("Retries must be a whole number from 0 on"));
        }
        site_.retries = *n;
    } else if (key == u"Jobs") {
        const std::optional<int> n = siteWholeNumber(value, 1);
        if (!n) {
            return refused(QStringLiteral("Jobs must be a whole number from 1 on"));
        }
        site_.jobs = *n;
    } else if (key == u"Fast") {
        const std::optional<bool> on = siteSwitch(value);
        if (!on) {
            return refused(QStringLiteral("Fast must be 0 or 1"));
        }
        site_.fast = *on;
    } else {
        return readStoreKey(key, value);
    }
    return {};
}

// Checks each value on its own, since Store=git may come after the keys that need it; checkStore
// looks at how they fit together. A value may be stored before its check is looked at, which does
// no harm because a refusal ends the parse and no Site is returned.
Result<void> SiteFileParser::readStoreKey(const QString& key, const QString& value)
{
    SiteStoreSettings& store = site_.store;
    Result<void> checked;
    if (key == u"Store") {
        if (value.compare(QLatin1String("git"), Qt::CaseInsensitive) != 0) {
            return refused(QStringLiteral("Store must be git, or left out"));
        }
        store.on = true;
    } else if (key == u"Remote") {
        // The check sees the remote as written; only a path is then made absolute, and a URL or
        // host:path is kept unchanged.
        checked = checkRemote(value);
        // A path, as Folder, is taken from the site file's folder.
        store.remote = isPathRemote(value) ? siteFilePath(value) : value;
    } else if (key == u"Branch") {
        checked = checkBranchName(value);
        store.branch = value;
    } else if (key == u"Author") {
        const Result<GitIdentity> author = readAuthor(value);
        checked = author ? Result<void>() : author.failure();
        store.author = value;
    } else if (key == u"RemoteKey" || key == u"RemoteKnownHosts") {
        // ssh reads the known-hosts file's name between double quotes.
        if (value.isEmpty() || value.contains(u'"')) {
            return refused(QStringLiteral("%1 must name a file, without a double quote").arg(key));
        }
        (key == u"RemoteKey" ? store.remoteKey : store.remoteKnownHosts) = siteFilePath(value);
    }
    // The checks know nothing of the file, so their text gets the path and the current line here.
    if (!checked) {
        return refused(checked.text());
    }
    return {};
}

Result<void> SiteFileParser::readUnitKey(SiteUnitDraft& draft, const QString& key,
                                         const QString& value)
{
    SiteUnit& unit = draft.unit;
    if (key == u"Port") {
        if (value.isEmpty()) {
            return refused(QStringLiteral("Port must not be empty"));
        }
        const Result<PortAddress> address = readUnitPort(value);
        if (!address) {
            return refused(QStringLiteral("unit \"%1\": %2").arg(unit.name, address.text()));
        }
        // Both forms are kept: the written one is shown in messages, the address is what
        // checkUnits compares.
        unit.port = value;
        unit.address = *address;
        // Also marks the port as given: checkUnits takes 0 for a unit without Port.
        draft.portLine = line_;
    } else if (key == u"Folder") {
        // Empty would put the unit's files straight into the site's folder.
        if (value.isEmpty()) {
            return refused(QStringLiteral("Folder must not be empty: leave it out for the "
                                          "unit's name"));
        }
        unit.folder = value;
        draft.folderLine = line_;
    } else if (key == u"RecipesOnly") {
        const std::optional<bool> on = siteSwitch(value);
        if (!on) {
            return refused(QStringLiteral("RecipesOnly must be 0 or 1"));
        }
        unit.recipesOnly = *on;
    } else if (key == u"Fast") {
        draft.fast = siteSwitch(value);
        if (!draft.fast) {
            return refused(QStringLiteral("Fast must be 0 or 1"));
        }
    }
    return {};
}

// Works on the drafts because they hold the lines to name; folders[i] belongs to drafts_[i].
Result<void> SiteFileParser::checkUnits(const Site& site) const
{
    // Folders compare without regard to case: Windows and the sync tools that copy the backups
    // there take "Mixer 1" and "MIXER 1" for one folder.
    QStringList folders;
    for (const SiteUnitDraft& draft : drafts_) {
        folders.append(site.unitFolder(draft.unit, site.folder).toCaseFolded());
    }
    for (qsizetype i = 0; i < drafts_.size(); ++i) {
        const SiteUnitDraft& draft = drafts_[i];
        const SiteUnit& unit = draft.unit;
        if (draft.portLine == 0) {
            return refusedAt(unit.line, QStringLiteral("unit \"%1\" has no Port").arg(unit.name));
        }
        // Comparing with earlier units only meets each pair once and blames the later unit: for
        // three units the pairs are 1-0, 2-0 and 2-1. The earlier ones have already passed the
        // Port check, so their addresses are set.
        for (qsizetype j = 0; j < i; ++j) {
            if (drafts_[j].unit.address == unit.address) {
                return refusedAt(draft.portLine,
                                 QStringLiteral("unit \"%1\" is on the port of unit \"%2\" (%3)")
                                     .arg(unit.name, drafts_[j].unit.name, unit.port));
            }
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (folders[j] == folders[i]) {
                // A folder taken from the unit's name has no line of its own, so the header is
                // named instead. With [Mixer 1] followed by [Pump] and Folder=mixer 1, the refusal
                // names that Folder line; with Folder=Pump in [Mixer 1], it names the header
                // [Pump].
                return refusedAt(draft.folderLine > 0 ? draft.folderLine : unit.line,
                                 QStringLiteral("unit \"%1\" has the folder of unit \"%2\" (%3)")
                                     .arg(unit.name, drafts_[j].unit.name, unit.folder));
            }
        }
    }
    return {};
}

// Starts from the folder the site file is in, not from [Site] Folder, which may not have been read
// yet. An absolute value is only cleaned.
QString SiteFileParser::siteFilePath(const QString& value) const
{
    return QDir::cleanPath(QDir(QFileInfo(path_).absolutePath()).absoluteFilePath(value));
}

// Not const, unlike checkUnits, because it also fills in a missing branch.
Result<void> SiteFileParser::checkStore()
{
    const auto siteSection = std::find_if(sections_.cbegin(), sections_.cend(),
                                          [](const SiteSection& s) { return s.unit < 0; });
    // Without a [Site] section no store key can have been read, so the store is off and there is
    // nothing to check.
    if (siteSection == sections_.cend()) {
        return {};
    }
    const QHash<QString, int>& lines = siteSection->keys;
    SiteStoreSettings& store = site_.store;
    if (!store.on) {
        for (const QString& key : SiteStoreKeys) {
            if (lines.contains(key)) {
                return refusedAt(lines.value(key), QStringLiteral("%1 needs Store=git").arg(key));
            }
        }
        return {};
    }
    if (store.branch.isEmpty()) {
        // Made here and not while reading, as Name may stand below Store.
        store.branch = branchFromSiteName(site_.name);
        if (store.branch.isEmpty()) {
            // The line is sure to be there: only a Store key turns the store on, and readKey
            // records each key's line before its value is read.
            return refusedAt(lines.value(QStringLiteral("Store")),
                             QStringLiteral("Store=git needs a Branch, or a Name to make it from"));
        }
    }
    for (const SiteUnitDraft& draft : std::as_const(drafts_)) {
        const SiteUnit& unit = draft.unit;
        // Asked only when the store is on, so a folder that checkStoreFolder refuses is still
        // accepted for a site without one.
        const Result<void> kept =
            checkStoreFolder(site_.unitFolder(unit, site_.folder), site_.folder);
        if (!kept) {
            return refusedAt(draft.folderLine > 0 ? draft.folderLine : unit.line,
                             QStringLiteral("unit \"%1\": %2").arg(unit.name, kept.text()));
        }
    }
    return {};
}

} // namespace

// Touches no file: path serves only to resolve folders and to name the file in refusals, so text
// that has not been saved can be checked too.
Result<Site> parseSiteFile(const QString& text, const QString& path)
{
    return SiteFileParser(path).parse(text);
}

} // namespace zcv
