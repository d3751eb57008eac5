#pragma once

#include <QString>

namespace zcv::cli {

// text as one word for a POSIX shell: in single quotes, each single quote of it closed, escaped
// and reopened ('\'').
inline QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace zcv::cli
