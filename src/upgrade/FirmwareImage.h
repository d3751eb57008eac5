#pragma once

#include "app/UserPrompts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zcv {

// Bytes per flash record; the last record is filled up with RecordFill.
inline constexpr qsizetype RecordSize = 128;
inline constexpr char RecordFill = 0x7F;

// A firmware image as it is sent: the file with each pair of bytes exchanged, and the 1-based
// position of the signature text that marks it as the controller's firmware.
struct FirmwareImage
{
    QByteArray bytes;
    qsizetype signaturePosition = 0;

    // The version text: the signature and what follows it up to the next 0x00.
    QByteArray versionText() const;
    // (length + 127) / 128 records of 128 bytes each.
    qsizetype recordCount() const;
    QByteArray record(qsizetype k) const;
};

// What the open dialog offers: "Software upgrades (*.bin)|*.bin", the file must exist.
FileChoice firmwareFileChoice();

// Exchanges bytes 1 and 2, 3 and 4, ...; an odd last byte stays where it is.
void pairSwap(QByteArray& bytes);

// 1-based position of "Zelto-Control V", or failing that of "Zelto Control V", searched from
// position 13 on; 0 when neither is there.
qsizetype findSignature(const QByteArray& image);

// Reads and swaps the file and finds its signature. Nothing when the file cannot be read, has
// no signature, or has no 0x00 that ends the version text after it.
std::optional<FirmwareImage> loadFirmwareImage(const QString& path);

} // namespace zcv
