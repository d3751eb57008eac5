#include "SiteFile.h"

#include "SiteFileParser.h"

#include "app/BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace zcv {
namespace {

// A site file lists a plant's units in a few lines; anything near this size is another file.
constexpr qint64 SiteFileSizeLimit = 1024 * 1024;

// UTF-8, its byte order mark dropped (Notepad writes one), or Latin-1 when the bytes are no
// UTF-8, as an older editor on Windows saves them.
QString decodedSiteText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

QString Site::unitFolder(const SiteUnit& unit, const QString& root) const
{
    return QDir::cleanPath(QDir(root).filePath(unit.folder));
}

Result<QString> readSiteFileText(const QString& path)
{
    QFile file(path);
    const auto cannotRead = [&] {
        return Failure{FailureKind::BadFile,
                       QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    };
    if (!file.open(QIODevice::ReadOnly)) {
        return cannotRead();
    }
    const Failure tooLarge{
        FailureKind::Usage,
        QStringLiteral("%1: larger than 1 MiB, too large for a site file").arg(path)};
    if (file.size() > SiteFileSizeLimit) {
        return tooLarge;
    }
    const QByteArray bytes = readAtMost(file, SiteFileSizeLimit);
    if (bytes.size() > SiteFileSizeLimit) {
        return tooLarge;
    }
    if (file.error() != QFileDevice::NoError) {
        return cannotRead();
    }
    return decodedSiteText(bytes);
}

Result<Site> readSiteFile(const QString& path)
{
    const Result<QString> text = readSiteFileText(path);
    if (!text) {
        return text.failure();
    }
    return parseSiteFile(*text, path);
}

} // namespace zcv
