#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zcv {

// True when the locale writes 20.2 as "20,2": the first comma of "#.0" is its third character.
bool usesDecimalComma(const QLocale& locale);

// The user's short date and long time, as the backup headers and the mix log banner print them.
QString shortDateText(const QLocale& locale, const QDate& date);
QString longTimeFormat(const QLocale& locale);
QString longTimeText(const QLocale& locale, const QTime& time);

} // namespace zcv
