#pragma once

#include <QString>

// The settings and help files of the program in programFolder: beside it when it runs from its
// own folder, in the user's and the shared data folder when installed (app/ProgramFiles.h).
namespace zcv::gui {

QString configPathIn(const QString& programFolder);
QString helpPathIn(const QString& programFolder);

} // namespace zcv::gui
