#pragma once

#include "BackupEditorEntry.h"
#include "BackupRestoreJobs.h"
#include "BackupRestorePage.h"
#include "CompareJobs.h"
#include "FirmwareUpgradePage.h"
#include "FormatFilesPage.h"
#include "FrmHelp.h"
#include "HistoryJobs.h"
#include "MixLogJobs.h"
#include "MixLogPage.h"
#include "MixLogViewerEntry.h"
#include "ReportJobs.h"
#include "SiteBackupWindow.h"
#include "UpgradeJobs.h"
#include "WindowJobRunner.h"

#include "app/ComPortSelection.h"
#include "app/LineSession.h"
#include "site/SiteRun.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zcv::gui {

class PageControl;

// What the main window works with. The program builds the real objects, the tests doubles.
struct MainWindowParts
{
    LineSession& session; // the port, its trace, the link, the status line and the jobs
    ComPortSelection& ports;
    UserPrompts& prompts;
    QString programFolder; // where config.ini and help.txt are
};

// The main window: the status strip, the four pages, the "Com Port" and "Help" menus and the
// one-second timer that adds progress dots. Closing it ends the program, also in the middle
// of a job.
class FrmMain final : public QMainWindow
{
    Q_OBJECT
public:
    explicit FrmMain(const MainWindowParts& parts);
    ~FrmMain() override;

    // The program's start: shows the window, then reads the settings and asks for the ports to
    // be probed; the chosen port opens when their answers come, while the window goes on.
    void Form_Load();

    // Where every job of the window starts: a button plugs its job in with one line:
    //   connect(button, &QPushButton::clicked, this, [this] { jobs().run(kind, someJob); });
    WindowJobRunner& jobs() { return *jobs_; }
    // How the backup, the restore and the compare exchange their commands: fast when the
    // "Fast transfer" entry is checked.
    TransferMode transferMode() const;
    // Whether a restore first backs up what it will overwrite in the unit, as the "Back up the
    // unit before a restore" entry says.
    bool snapshotBeforeRestore() const;

    // Tools > "Site Backup...": the site window, made at its first opening.
    SiteBackupWindow* showSiteBackup();
    // How the site window makes the lines of units not on this window's port; the real ports
    // unless a test sets it.
    SiteRun::LineFor siteUnitLines;

    // The open help window, if any.
    FrmHelp* helpWindow() const { return help_; }

    // The controls, for the jobs' handlers to connect to.
    QLabel* LblStatus = nullptr;
    PageControl* MainTab = nullptr;
    std::unique_ptr<BackupRestorePage> backupRestore;
    std::unique_ptr<FirmwareUpgradePage> firmwareUpgrade;
    std::unique_ptr<MixLogPage> mixLog;
    std::unique_ptr<FormatFilesPage> formatFiles;
    std::unique_ptr<BackupRestoreJobs> backupRestoreJobs;
    std::unique_ptr<CompareJobs> compareJobs;
    std::unique_ptr<HistoryJobs> historyJobs;
    BackupEditorEntry* backupEditors = nullptr; // "Edit Backup...", in "Tools"
    UpgradeJobs* upgradeJobs = nullptr;
    MixLogJobs* mixLogJobs = nullptr;
    ReportJobs* reportJobs = nullptr;
    MixLogViewerEntry* mixLogViewer = nullptr;
    std::array<QAction*, ComPortSelection::PortCount> MnuCom{}; // entry i: port i + 1
    QAction* MnuAssignPorts = nullptr;           // "Assign Ports...", after the ports
    QAction* MnuTraceLine = nullptr;             // "Trace line to file...", checked while tracing
    QAction* MnuFastTransfer = nullptr;          // checkable, below the ports
    QAction* MnuSnapshotBeforeRestore = nullptr; // checkable, in "Tools"; on unless turned off
    QAction* MnuSiteBackup = nullptr;            // "Site Backup...", in "Tools"
    QAction* MnuHelp = nullptr;
    QTimer* Timer1 = nullptr;
    // How far a running job is, at the window's bottom edge, and its Cancel beside it.
    QProgressBar* jobProgressBar = nullptr;
    QPushButton* jobCancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusStrip(QWidget* client);
    void buildMenus();
    // While a job runs, the controls that would start another job or touch the port are off.
    void setJobControlsEnabled(bool enabled);
    // Gives the window its outer size and, once the frame is known, fits the page control
    // into what is left of the client area.
    void fitIntoFrame();

    void MainTab_Click();
    void Timer1_Timer();
    void MnuCom_Click(int index);
    void MnuAssignPorts_Click();
    void MnuTraceLine_Click();
    void MnuHelp_Click();
    void showComMenu();

    LineSession& session_;
    StatusLine& status_;
    RunState& run_;
    ComPortSelection& ports_;
    UserPrompts& prompts_;
    const QString programFolder_;

    WindowJobRunner* jobs_ = nullptr;
    QPointer<FrmHelp> help_;
    QPointer<SiteBackupWindow> siteWindow_;
};

} // namespace zcv::gui
