#pragma once

#include "app/JobHost.h"

class QTabWidget;
class QTimer;

namespace zcv::gui {

// What jobs switch in the main window: its page control and its one-second dots timer.
class WindowJobHost final : public JobHost
{
public:
    WindowJobHost(QTabWidget& pages, QTimer& dotsTimer) : pages_(pages), dotsTimer_(dotsTimer) {}

    void setPagesEnabled(bool enabled) override;
    void setPageTabEnabled(int page, bool enabled) override;
    void setProgressDots(bool running) override;
    bool progressDotsRunning() const override;

private:
    QTabWidget& pages_;
    QTimer& dotsTimer_;
};

} // namespace zcv::gui
