#include "WindowJobHost.h"

#include <QTabWidget>
#include <QTimer>

namespace zcv::gui {

void WindowJobHost::setPagesEnabled(bool enabled)
{
    pages_.setEnabled(enabled);
}

void WindowJobHost::setPageTabEnabled(int page, bool enabled)
{
    pages_.setTabEnabled(page, enabled);
}

void WindowJobHost::setProgressDots(bool running)
{
    if (running) {
        // Starting a running timer would restart its second; a dot stays due on time.
        if (!dotsTimer_.isActive()) {
            dotsTimer_.start();
        }
    } else {
        dotsTimer_.stop();
    }
}

bool WindowJobHost::progressDotsRunning() const
{
    return dotsTimer_.isActive();
}

} // namespace zcv::gui
