/*
 * Builds the head of a download's section and cuts the controller's byte stream into lines that
 * end in CR LF.
 */
#include "MixLogFile.h"

#include "MixLogLayout.h"

#include "app/Locale.h"
#include "app/RunState.h"

namespace zcv::mixlogfile {

QByteArray sectionHead(const QDateTime& created, const QLocale& locale)
{
    QByteArray head;
    head += QByteArray(mixloglayout::Rule) + LineEnd;
    head += QByteArray(mixloglayout::BannerPrefix) + AppVersionText + LineEnd;
    head += QByteArray(mixloglayout::Rule) + LineEnd;
    head += mixloglayout::CreatedPrefix + shortDateText(locale, created.date()).toLatin1() + "  " +
            longTimeText(locale, created.time()).toLatin1() + LineEnd;
    head += LineEnd;
    head += mixLogColumnTitles().join('\t') + '\r';
    return head;
}

QByteArray RecordLines::take(QByteArrayView bytes)
{
    QByteArray lines;
    for (const char c : bytes) {
        // A record may span calls: from 12 CR 34, the 12 is returned with its line end and 34
        // waits in current_ for the next bytes.
        if (c == '\r') {
            lines += current_ + LineEnd;
            current_.clear();
        } else {
            current_.append(c);
        }
    }
    return lines;
}

} // namespace zcv::mixlogfile
