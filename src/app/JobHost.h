#pragma once

namespace zcv {

// The parts of the main window that jobs switch while they run: the page control and the
// one-second timer that adds progress dots to the status line on the first page.
class JobHost
{
public:
    virtual ~JobHost() = default;

    virtual void setPagesEnabled(bool enabled) = 0;             // the whole page control
    virtual void setPageTabEnabled(int page, bool enabled) = 0; // one page's tab
    virtual void setProgressDots(bool running) = 0;             // the one-second timer
    virtual bool progressDotsRunning() const = 0;
};

// A host without a window, for zcv: the page control does not exist and dots are not shown.
class NoWindowHost final : public JobHost
{
public:
    void setPagesEnabled(bool) override {}
    void setPageTabEnabled(int, bool) override {}
    void setProgressDots(bool running) override { running_ = running; }
    bool progressDotsRunning() const override { return running_; }

private:
    bool running_ = false;
};

} // namespace zcv
