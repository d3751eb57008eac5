#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QByteArrayView>

// The layout of a wire trace line:
//
//      500.052 < 5a 43 30 35 0d |ZC05.|
//
// the time since the trace began in milliseconds with three decimals, right-aligned in ten
// columns; a marker: ">" bytes sent, "<" bytes received, "-" a port event; then the bytes in
// hex and, between bars, as text, with "." for every byte that is no printable ASCII. A secret
// byte shows as "**" and "*", never as itself.
namespace zcv::trace {

inline constexpr char Sent = '>';
inline constexpr char Received = '<';
inline constexpr char Event = '-';

// "2a 33 0d |*3.|"; bytes marked in secret (when it is not empty) are masked.
QByteArray bytesField(QByteArrayView bytes, const QBitArray& secret = {});

// One whole line, ended by LF.
QByteArray line(qint64 atUs, char marker, QByteArrayView text);

} // namespace zcv::trace
