#pragma once

#include "CompareDialog.h"

#include <QObject>
#include <QPointer>

class QAction;

namespace zcv::gui {

class FrmMain;

// "Compare with Backup..." in the "Tools" menu: compares the unit with the backup files in the
// folder chosen on the backup page ("Recipes Only" leaves out System.ZC5), then shows the
// result. Off while any job runs.
class CompareJobs final : public QObject
{
    Q_OBJECT
public:
    explicit CompareJobs(FrmMain& window);
    ~CompareJobs() override;

    QAction* compareAction = nullptr;
    // The result of the last compare that read both sides, while it is open.
    CompareDialog* resultDialog() const { return dialog_; }

private:
    void compareAction_Triggered();

    FrmMain& window_;
    QPointer<CompareDialog> dialog_;
};

} // namespace zcv::gui
