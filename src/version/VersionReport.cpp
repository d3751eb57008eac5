/*
 * Builds the version text from the program name and AppVersionText, adding a second line only when
 * the source revision is non-empty.
 */
#include "VersionReport.h"

#include "version/ProgramInfo.h"

namespace zcv {

QString versionReport(const QString& program)
{
    QString text = program + QLatin1Char(' ') + QLatin1String(AppVersionText);
    const QLatin1String revision(sourceRevision());
    if (!revision.isEmpty()) {
        text += QStringLiteral("\nSource revision: ") + revision;
    }
    return text;
}

} // namespace zcv
