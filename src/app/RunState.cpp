/*
 * Joins fixed text and AppVersionText into the main window's title.
 */
#include "RunState.h"

namespace zcv {

QString mainWindowTitle()
{
    return QStringLiteral("Zelto-Control V Utility (") + QLatin1String(AppVersionText) +
           QLatin1Char(')');
}

} // namespace zcv
