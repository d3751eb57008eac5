#pragma once

#include "MixLogPage.h"
#include "WindowJobRunner.h"

#include "app/RunState.h"

#include <QObject>

namespace zcv::gui {

// The Mix Log page's download: Download starts it, the page shows its file once the
// controller has answered, and the viewer is told of the file once the download wrote one.
class MixLogJobs final : public QObject
{
    Q_OBJECT
public:
    MixLogJobs(WindowJobRunner& jobs, MixLogPage& page, const RunState& run, QObject* parent);

private:
    void download();

    WindowJobRunner& jobs_;
    MixLogPage& page_;
    const RunState& run_;
};

} // namespace zcv::gui
