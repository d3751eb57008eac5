#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace zcv::gui {

class PageControl;

// Page 2, "Mix Log": the Download button and the name of the log file last written.
struct MixLogPage
{
    explicit MixLogPage(PageControl& pages);

    QWidget* page = nullptr;
    QLabel* LblMixLogFile = nullptr;
    QPushButton* CmdMixLog = nullptr;
};

} // namespace zcv::gui
