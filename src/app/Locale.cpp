#include "Locale.h"

namespace zcv {

bool usesDecimalComma(const QLocale& locale)
{
    const QString formatted = locale.toString(20.2, 'f', 1);
    return formatted.indexOf(QLatin1Char(',')) == 2;
}

QString shortDateText(const QLocale& locale, const QDate& date)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString longTimeFormat(const QLocale& locale)
{
    // The desktop's long time names the time zone too ("14:03:53 UTC"); the clock's own long
    // time is hours, minutes and seconds, so the zone field is dropped with its separator.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (!quoted && c == QLatin1Char('t')) {
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t')) {
                ++i;
            }
            while (kept.endsWith(QLatin1Char(' '))) {
                kept.chop(1);
            }
            continue;
        }
        kept += c;
    }
    return kept.trimmed();
}

QString longTimeText(const QLocale& locale, const QTime& time)
{
    return locale.toString(time, longTimeFormat(locale));
}

} // namespace zcv
