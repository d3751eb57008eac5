#pragma once

#include <QByteArray>
#include <QIODevice>

namespace zcv {

// Reads an open device to its end, but never more than limit + 1 bytes: a result longer than
// limit means the file is too large. Read in blocks, so that no buffer of the limit's size is
// taken up front, and so that a device without end (a file that grows, a pipe) stops too.
inline QByteArray readAtMost(QIODevice& device, qint64 limit)
{
    constexpr qint64 BlockSize = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const QByteArray block = device.read(qMin(BlockSize, limit + 1 - bytes.size()));
        if (block.isEmpty()) {
            break;
        }
        bytes.append(block);
    }
    return bytes;
}

} // namespace zcv
