#include "FirmwareImage.h"

#include "app/BoundedRead.h"

#include <QFile>

namespace zcv {
namespace {

// The first twelve bytes of an image are never searched: the signature counts from 13 on.
constexpr qsizetype FirstSearchedIndex = 12;

// The whole file is held in memory for the upgrade. Five-digit record numbers reach 12.8 MB,
// far beyond the controller's flash; a larger file is no image of it and is not read at all.
constexpr qint64 MaxImageBytes = 16 * 1024 * 1024;

} // namespace

QByteArray FirmwareImage::versionText() const
{
    const qsizetype start = signaturePosition - 1;
    const qsizetype end = bytes.indexOf('\0', start);
    return bytes.mid(start, end < 0 ? -1 : end - start);
}

qsizetype FirmwareImage::recordCount() const
{
    return (bytes.size() + RecordSize - 1) / RecordSize;
}

QByteArray FirmwareImage::record(qsizetype k) const
{
    QByteArray out = bytes.mid(k * RecordSize, RecordSize);
    out.append(RecordSize - out.size(), RecordFill);
    return out;
}

FileChoice firmwareFileChoice()
{
    FileChoice choice;
    choice.filterDescription = QStringLiteral("Software upgrades (*.bin)");
    choice.filterPattern = QStringLiteral("*.bin");
    choice.mustExist = true;
    return choice;
}

void pairSwap(QByteArray& bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
}

qsizetype findSignature(const QByteArray& image)
{
    // The hyphenated name wins wherever it stands, even behind the other one.
    for (const char* signature : {"Zelto-Control V", "Zelto Control V"}) {
        const qsizetype at = image.indexOf(signature, FirstSearchedIndex);
        if (at >= 0) {
            return at + 1;
        }
    }
    return 0;
}

std::optional<FirmwareImage> loadFirmwareImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    if (file.size() > MaxImageBytes) {
        return std::nullopt;
    }
    FirmwareImage image;
    image.bytes = readAtMost(file, MaxImageBytes);
    file.close();
    if (image.bytes.size() > MaxImageBytes) {
        return std::nullopt;
    }
    pairSwap(image.bytes);
    image.signaturePosition = findSignature(image.bytes);
    if (image.signaturePosition == 0) {
        return std::nullopt;
    }
    // Without a 0x00 behind it the version text has no end, and the check after the update
    // could never pass: such a file is refused before the controller is touched.
    if (image.bytes.indexOf('\0', image.signaturePosition - 1) < 0) {
        return std::nullopt;
    }
    return image;
}

} // namespace zcv
