#include "SiteFileWriter.h"

#include "app/WholeFile.h"

#include <QStringList>

#include <optional>

namespace zcv {
namespace {

bool isHeader(const QString& line)
{
    return line.trimmed().startsWith(u'[');
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// The key of a key=value line, as written; nothing for any other line.
std::optional<QString> keyOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    const qsizetype eq = trimmed.indexOf(u'=');
    if (trimmed.isEmpty() || isComment(trimmed) || trimmed.startsWith(u'[') || eq <= 0) {
        return std::nullopt;
    }
    return trimmed.left(eq).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value that the site sets in a section; a key at its default gets no line of its own, but
// one that is there takes the value.
struct Value
{
    QString key;
    QString value;
    bool isDefault = false;
};
using Values = QList<Value>;

Values unitValues(const SiteUnit& unit)
{
    return {{QStringLiteral("Port"), unit.port},
            {QStringLiteral("Folder"), unit.folder, unit.folder == unit.name},
            {QStringLiteral("RecipesOnly"),
             unit.recipesOnly ? QStringLiteral("1") : QStringLiteral("0"), !unit.recipesOnly}};
}

// A section's lines with the values set: each key's line takes its value where it stands
// (keeping how the key is written), and a key without a line gets one after the section's last
// key unless it is at its default.
QStringList withValues(const QStringList& section, const Values& values)
{
    QStringList out = section;
    qsizetype lastKey = 0; // the header
    for (qsizetype i = 1; i < out.size(); ++i) {
        if (keyOf(out[i])) {
            lastKey = i;
        }
    }
    for (const auto& [key, value, isDefault] : values) {
        bool found = false;
        for (qsizetype i = 1; i < out.size(); ++i) {
            if (const auto written = keyOf(out[i]); written && sameName(*written, key)) {
                out[i] = *written + u'=' + value;
                found = true;
            }
        }
        if (!found && !isDefault) {
            out.insert(++lastKey, key + u'=' + value);
        }
    }
    return out;
}

} // namespace

QString siteFileText(const Site& site, const QString& original)
{
    const QString lineEnd =
        original.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = original.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the end of the last line
    }

    QStringList out;
    bool hasSiteSection = false;
    qsizetype i = 0;
    while (i < lines.size() && !isHeader(lines[i])) {
        out.append(lines[i++]);
    }
    while (i < lines.size()) {
        const int headerLine = int(i + 1);
        QStringList section{lines[i++]};
        while (i < lines.size() && !isHeader(lines[i])) {
            section.append(lines[i++]);
        }
        const QString trimmed = section.first().trimmed();
        const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        if (sameName(name, QStringLiteral("Site"))) {
            hasSiteSection = true;
            out += withValues(section, {{QStringLiteral("Name"), site.name, site.name.isEmpty()}});
            continue;
        }
        const auto unit = std::find_if(site.units.cbegin(), site.units.cend(),
                                       [&](const SiteUnit& u) { return u.line == headerLine; });
        if (unit == site.units.cend()) {
            continue; // removed, with what its section held
        }
        section.first() = u'[' + unit->name + u']';
        out += withValues(section, unitValues(*unit));
    }
    if (!hasSiteSection && !site.name.isEmpty()) {
        out = QStringList{QStringLiteral("[Site]"), QStringLiteral("Name=") + site.name} +
              (out.isEmpty() ? QStringList() : QStringList{QString()}) + out;
    }
    for (const SiteUnit& unit : site.units) {
        if (unit.line != 0) {
            continue;
        }
        if (!out.isEmpty() && !out.last().trimmed().isEmpty()) {
            out.append(QString());
        }
        out += withValues({u'[' + unit.name + u']'}, unitValues(unit));
    }
    return out.join(lineEnd) + lineEnd;
}

Result<void> saveSiteFile(const Site& site, const QString& original, const QString& path)
{
    return writeWholeFile(path, siteFileText(site, original).toUtf8());
}

} // namespace zcv
