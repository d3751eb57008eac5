/*
 * Builds the text of wire trace lines: one function renders bytes as hex and text side by side,
 * the other puts time and marker before such a field.
 */
#include "TraceFormat.h"

namespace zcv::trace {

QByteArray bytesField(QByteArrayView bytes, const QBitArray& secret)
{
    static constexpr char Hex[] = "0123456789abcdef";
    QByteArray hex;
    QByteArray text;
    hex.reserve(bytes.size() * 3);
    text.reserve(bytes.size() + 2);
    text.append('|');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (i > 0) {
            hex.append(' ');
        }
        // Positions past the end of secret count as not secret, so a shorter mask hides only the
        // bytes it covers.
        if (i < secret.size() && secret.testBit(i)) {
            hex.append("**");
            text.append('*');
            continue;
        }
        hex.append(Hex[c >> 4]).append(Hex[c & 0xf]);
        text.append(c >= 0x20 && c < 0x7f ? char(c) : '.');
    }
    text.append('|');
    return hex + ' ' + text;
}

QByteArray line(qint64 atUs, char marker, QByteArrayView text)
{
    // The remainder is zero-padded: 500052 gives 500.052, not 500.52. From 1000000 ms on, the time
    // outgrows its ten columns and is kept whole.
    const QByteArray time = QByteArray::number(atUs / 1000) + '.' +
                            QByteArray::number(atUs % 1000).rightJustified(3, '0');
    QByteArray out = time.rightJustified(10, ' ');
    out.append(' ').append(marker).append(' ').append(text.data(), text.size()).append('\n');
    return out;
}

} // namespace zcv::trace
