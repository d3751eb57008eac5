#pragma once

#include "BackupFolderChooser.h"
#include "CompareDialog.h"
#include "WindowJobRunner.h"

#include "backup/CompareJob.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;

namespace zcv::gui {

// "Compare with Backup..." in the "Tools" menu: compares the unit with the backup files in the
// folder chosen on the backup page ("Recipes Only" leaves out System.ZC5), then shows the
// result. Off while any job runs.
class CompareJobs final : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        WindowJobRunner& jobs;
        UserPrompts& prompts;
        QMenu& tools;                 // the menu the entry goes into
        BackupFolderChooser& folders; // the backup page's folder
        QAbstractButton& recipesOnly; // the backup page's "Recipes Only"
        std::function<TransferMode()> transferMode;
        QWidget& window; // the result's parent
    };

    explicit CompareJobs(const Parts& parts);
    ~CompareJobs() override;

    QAction* compareAction = nullptr;
    // The result of the last compare that read both sides, while it is open.
    CompareDialog* resultDialog() const { return dialog_; }

private:
    void compareAction_Triggered();
    // The compare's table, once it has read both sides.
    void show(const CompareResult& result, const QString& folder);

    Parts parts_;
    QPointer<CompareDialog> dialog_;
};

} // namespace zcv::gui
