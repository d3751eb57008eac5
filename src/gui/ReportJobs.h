#pragma once

#include "FormatFilesPage.h"
#include "WindowJobRunner.h"

#include <QObject>

namespace zcv::gui {

// The Format Files page's two reports.
class ReportJobs final : public QObject
{
    Q_OBJECT
public:
    ReportJobs(WindowJobRunner& jobs, FormatFilesPage& page, QObject* parent);
};

} // namespace zcv::gui
