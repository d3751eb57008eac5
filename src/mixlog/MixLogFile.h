#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>

namespace zcv {

// Layout of the mix log file: 8-bit text, appended to, one section per download.
namespace mixlogfile {

inline constexpr char LineEnd[] = "\r\n";

// The banner, the creation stamp, an empty line and the column titles (lines 1 to 6). The
// title line ends in a lone CR, so the first record line follows right behind it.
QByteArray sectionHead(const QDateTime& created, const QLocale& locale);

// Cuts the controller's stream into record lines. CR is the only character it acts on: every
// other one, line feeds and TABs included, stays in the record as received.
class RecordLines
{
public:
    // The records that bytes complete, each ended by CR LF as the file holds them. What follows
    // the last CR is kept for the next call.
    QByteArray take(QByteArrayView bytes);

private:
    QByteArray current_;
};

} // namespace mixlogfile
} // namespace zcv
