#include "FrmMain.h"

#include "AssignPortsDialog.h"
#include "ComMenuCaptions.h"
#include "FormControls.h"
#include "LineTraceSwitch.h"
#include "PageControl.h"
#include "ProgramFolder.h"
#include "SiteBackupWindow.h"
#include "WindowFrame.h"

#include "app/FastTransferSetting.h"
#include "app/Locale.h"
#include "app/SnapshotSetting.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace zcv::gui {
namespace {

// The form's outer size, and below its pages a strip for the progress bar of a running job.
constexpr int ProgressStripTwips = 300;
const QSize MainOuterSize = twipSize(8030, 7250 + ProgressStripTwips);
const QRect MainTabAt = twipRect(0, 480, 7935, 6135);
const QRect LblStatusAt = twipRect(960, 0, 6975, 495);

// Red text on the highlighted-text colour, centred.
void setStatusStripLook(QLabel* label)
{
    setRedText(label);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::HighlightedText));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
}

} // namespace

FrmMain::FrmMain(const MainWindowParts& parts)
    : QMainWindow(nullptr, fixedBorderFlags()), session_(parts.session),
      status_(parts.session.status()), run_(parts.session.runState()), ports_(parts.ports),
      prompts_(parts.prompts), programFolder_(parts.programFolder)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Zelto-Control V Utility")); // the title is set at start-up
    setFont(arial(8.25));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    buildStatusStrip(client);

    MainTab = control<PageControl>(client, "MainTab");
    MainTab->tabBar()->setFont(arial(7.5));
    MainTab->setGeometry(MainTabAt);
    backupRestore = std::make_unique<BackupRestorePage>(*MainTab);
    firmwareUpgrade = std::make_unique<FirmwareUpgradePage>(*MainTab);
    mixLog = std::make_unique<MixLogPage>(*MainTab);
    formatFiles = std::make_unique<FormatFilesPage>(*MainTab);
    MainTab->setCurrentIndex(0);
    connect(MainTab, &QTabWidget::currentChanged, this, &FrmMain::MainTab_Click);

    Timer1 = control<QTimer>(this, "Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FrmMain::Timer1_Timer);

    jobProgressBar = control<QProgressBar>(client, "jobProgressBar");
    jobProgressBar->setTextVisible(true);
    jobProgressBar->setFont(arial(8.25));
    jobCancelButton = control<QPushButton>(client, "jobCancelButton");
    jobCancelButton->setText(QStringLiteral("Cancel"));
    jobCancelButton->setFont(arial(8.25));
    jobCancelButton->setAutoDefault(false);

    buildMenus();

    jobs_ = new WindowJobRunner(session_, prompts_,
                                {*MainTab, *Timer1, *jobProgressBar, *jobCancelButton}, this);
    // Esc in the main window does what the Cancel beside the progress bar does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, jobs_, &WindowJobRunner::cancel);
    // The port's menu follows the jobs only: a port may be chosen while another still opens.
    connect(jobs_, &WindowJobRunner::runningChanged, this,
            [this] { setJobControlsEnabled(!jobs_->running()); });
    connect(&ports_, &ComPortSelection::pendingChanged, jobs_, &WindowJobRunner::setPortPending);
    const auto transfer = [this] { return transferMode(); };
    const auto snapshot = [this] { return snapshotBeforeRestore(); };
    backupRestoreJobs = std::make_unique<BackupRestoreJobs>(*jobs_, prompts_, *backupRestore,
                                                            transfer, snapshot, this);
    // A menu of its own, before "Help", so the pages keep their controls where they are.
    auto* tools = new QMenu(QStringLiteral("Tools"), this);
    menuBar()->insertMenu(MnuHelp, tools);
    compareJobs = std::make_unique<CompareJobs>(
        CompareJobs::Parts{*jobs_, prompts_, *tools, backupRestoreJobs->folders(),
                           *backupRestore->OptionRecipe, transfer, *this});
    historyJobs = std::make_unique<HistoryJobs>(HistoryJobs::Parts{
        *jobs_, prompts_, *tools, backupRestoreJobs->folders(), transfer, snapshot, *this});
    backupEditors =
        new BackupEditorEntry(*tools, prompts_, backupRestoreJobs->folders(), *historyJobs, *this);
    mixLogViewer = new MixLogViewerEntry(*tools, prompts_, run_, *this);
    MnuSiteBackup = tools->addAction(QStringLiteral("Site Backup..."));
    MnuSiteBackup->setObjectName(QStringLiteral("MnuSiteBackup"));
    connect(MnuSiteBackup, &QAction::triggered, this, &FrmMain::showSiteBackup);
    // A preference for the next restore, saved at once, like "Fast transfer".
    tools->addSeparator();
    MnuSnapshotBeforeRestore =
        tools->addAction(QStringLiteral("Back up the unit before a restore"));
    MnuSnapshotBeforeRestore->setObjectName(QStringLiteral("MnuSnapshotBeforeRestore"));
    MnuSnapshotBeforeRestore->setCheckable(true);
    MnuSnapshotBeforeRestore->setChecked(true);
    connect(MnuSnapshotBeforeRestore, &QAction::triggered, this,
            [this](bool checked) { saveSnapshotBeforeRestore(run_.ConfigPath, checked); });
    upgradeJobs = new UpgradeJobs(*jobs_, *firmwareUpgrade, this);
    mixLogJobs = new MixLogJobs(*jobs_, *mixLog, run_, this);
    reportJobs = new ReportJobs(*jobs_, *formatFiles, this);

    fitIntoFrame();
}

FrmMain::~FrmMain()
{
    delete help_;
}

void FrmMain::buildStatusStrip(QWidget* client)
{
    QLabel* comments = makeLabel(client, "LblComments", QStringLiteral("Comments:"), font());
    comments->setGeometry(twipRect(0, 0, 975, 495));
    setStatusStripLook(comments);

    LblStatus = makeLabel(client, "LblStatus", status_.text(), arial(9, Bold));
    LblStatus->setGeometry(LblStatusAt);
    setStatusStripLook(LblStatus);
    // Written on the line thread too: the text as it stands when the change is heard.
    connect(&status_, &StatusLine::changed, LblStatus,
            [this] { LblStatus->setText(withDisplayLineBreaks(status_.text())); });
}

void FrmMain::buildMenus()
{
    QMenu* comPort = menuBar()->addMenu(QStringLiteral("Com Port"));
    for (int i = 0; i < ComPortSelection::PortCount; ++i) {
        QAction* entry = comPort->addAction(QStringLiteral("Com %1").arg(i + 1));
        entry->setObjectName(QStringLiteral("MnuCom"));
        entry->setCheckable(true);
        entry->setEnabled(false); // until the probe at start-up has found the port
        connect(entry, &QAction::triggered, this, [this, i] { MnuCom_Click(i); });
        MnuCom[i] = entry;
    }
    comPort->addSeparator();
    MnuAssignPorts = comPort->addAction(QStringLiteral("Assign Ports..."));
    MnuAssignPorts->setObjectName(QStringLiteral("MnuAssignPorts"));
    MnuAssignPorts->setEnabled(ports_.deviceListing() != nullptr);
    connect(MnuAssignPorts, &QAction::triggered, this, &FrmMain::MnuAssignPorts_Click);
    MnuTraceLine = comPort->addAction(QStringLiteral("Trace line to file..."));
    MnuTraceLine->setObjectName(QStringLiteral("MnuTraceLine"));
    MnuTraceLine->setCheckable(true);
    connect(MnuTraceLine, &QAction::triggered, this, &FrmMain::MnuTraceLine_Click);
    connect(&ports_, &ComPortSelection::menuChanged, this, &FrmMain::showComMenu);
    // Adapters come and go: the captions say what is there when the menu opens.
    // The captions are filled in after the window is shown, when the ports are probed.
    connect(comPort, &QMenu::aboutToShow, this, &FrmMain::showComMenu);
    // A preference for the next job, saved at once; it may change while a job runs.
    comPort->addSeparator();
    MnuFastTransfer = comPort->addAction(QStringLiteral("Fast transfer"));
    MnuFastTransfer->setObjectName(QStringLiteral("MnuFastTransfer"));
    MnuFastTransfer->setCheckable(true);
    connect(MnuFastTransfer, &QAction::triggered, this,
            [this](bool checked) { saveFastTransfer(run_.ConfigPath, checked); });

    MnuHelp = menuBar()->addAction(QStringLiteral("Help"));
    MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
    connect(MnuHelp, &QAction::triggered, this, &FrmMain::MnuHelp_Click);
}

void FrmMain::fitIntoFrame()
{
    setFixedOuterSize(this, MainOuterSize);
    layout()->activate();
    // A window manager's frame may leave less room than the form was drawn for; the page
    // control then gives up some of its empty bottom edge rather than being cut off.
    const QRect client = centralWidget()->rect();
    const int barHeight = px(ProgressStripTwips);
    const QRect pagesArea = client.adjusted(0, 0, 0, -barHeight);
    MainTab->setGeometry(MainTabAt.intersected(pagesArea));
    LblStatus->setGeometry(LblStatusAt.intersected(pagesArea));
    const QRect strip = QRect(0, client.height() - barHeight, client.width(), barHeight);
    const int cancelWidth = jobCancelButton->sizeHint().width();
    jobProgressBar->setGeometry(strip.adjusted(2, 1, -2 - cancelWidth - 4, -2));
    jobCancelButton->setGeometry(
        QRect(strip.right() - 2 - cancelWidth, strip.top() + 1, cancelWidth, strip.height() - 3));
}

void FrmMain::Form_Load()
{
    fitIntoFrame();
    centreOnScreen(this);
    setWindowTitle(mainWindowTitle());
    show();
    QCoreApplication::processEvents(); // painted before the slower steps
    if (session_.isShutDown()) {
        return; // closed already
    }
    fitIntoFrame(); // the frame is known now
    centreOnScreen(this);
    // Found in the icon theme, a search of its folders that would hold up the first showing.
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    backupRestoreJobs->putRecipeCountAtStartUp();
    run_.DecimalComma = usesDecimalComma(QLocale::system());
    run_.ConfigPath = configPathIn(programFolder_);
    ports_.SetComPort();
    MnuFastTransfer->setChecked(readFastTransfer(run_.ConfigPath));
    MnuSnapshotBeforeRestore->setChecked(readSnapshotBeforeRestore(run_.ConfigPath));
}

TransferMode FrmMain::transferMode() const
{
    return transferModeFor(MnuFastTransfer->isChecked());
}

bool FrmMain::snapshotBeforeRestore() const
{
    return MnuSnapshotBeforeRestore->isChecked();
}

void FrmMain::setJobControlsEnabled(bool enabled)
{
    // Assigning a port probes it; the trace entry only watches the line and stays live.
    MnuAssignPorts->setEnabled(enabled && ports_.deviceListing() != nullptr);
    if (enabled) {
        showComMenu();
    } else {
        for (QAction* entry : MnuCom) {
            entry->setEnabled(false);
        }
    }
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    // The program ends at once, also in the middle of a job: the job's next wait throws
    // JobInterrupted, so it unwinds on its thread and closes its files on the way out, its
    // open question is answered Cancel, and the port is closed. Nothing is saved.
    Timer1->stop();
    session_.shutDown();
    if (help_) {
        help_->close();
    }
    backupRestoreJobs->hideRecipeSelection();
    event->accept();
    QCoreApplication::exit(0);
}

SiteBackupWindow* FrmMain::showSiteBackup()
{
    if (!siteWindow_) {
        siteWindow_ = new SiteBackupWindow(
            {session_, ports_, prompts_, run_.ConfigPath, siteUnitLines,
             [this](const QString& folder) { historyJobs->openHistory(folder); },
             [this](const QString& folder) {
                 historyJobs->openFolder(QUrl::fromLocalFile(folder));
             }},
            this);
        siteWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    siteWindow_->show();
    siteWindow_->raise();
    return siteWindow_;
}

void FrmMain::MainTab_Click()
{
    status_.clear();
}

void FrmMain::Timer1_Timer()
{
    if (MainTab->currentIndex() == 0) {
        status_.appendDot();
    }
}

void FrmMain::MnuCom_Click(int index)
{
    if (jobs_->running()) {
        showComMenu(); // a job owns the port
        return;
    }
    ports_.chooseComPort(index + 1);
    // A click toggles the entry's own check mark; the selection decides it.
    showComMenu();
}

void FrmMain::showComMenu()
{
    const SerialDeviceListing* listing = ports_.deviceListing();
    // Listed only when an entry's caption needs it: the listing walks every tty of the machine.
    std::optional<QList<SerialDevice>> present;
    for (int i = 0; i < ComPortSelection::PortCount; ++i) {
        const int n = i + 1;
        MnuCom[i]->setEnabled(ports_.entryEnabled(n) && !(jobs_ && jobs_->running()));
        MnuCom[i]->setChecked(ports_.entryChecked(n));
        if (ports_.checking(n)) {
            MnuCom[i]->setText(QStringLiteral("Com %1  (checking...)").arg(n));
        } else if (listing) {
            if (!present) {
                present = listing->devices();
            }
            MnuCom[i]->setText(comMenuCaption(n, session_.deviceFor(n), *listing, *present));
        } else {
            MnuCom[i]->setText(QStringLiteral("Com %1").arg(n));
        }
    }
}

void FrmMain::MnuAssignPorts_Click()
{
    if (jobs_->running()) {
        return; // a job owns the port
    }
    const SerialDeviceListing* listing = ports_.deviceListing();
    const int offered = ports_.checkedPort() > 0 ? ports_.checkedPort() : 1;
    const auto chosen = AssignPortsDialog::ask(
        *listing, [this](int n) { return session_.deviceFor(n); }, offered, this);
    if (chosen) {
        ports_.assignComPort(chosen->port, chosen->path);
    }
}

void FrmMain::MnuTraceLine_Click()
{
    // A click toggles the check mark; it stays on only while the line is traced.
    MnuTraceLine->setChecked(switchLineTrace(session_, prompts_, MnuTraceLine->isChecked()));
}

void FrmMain::MnuHelp_Click()
{
    const QString path = helpPathIn(programFolder_);
    if (!QFileInfo(path).isFile()) {
        prompts_.inform(QStringLiteral("Help File could not be found"));
        return;
    }
    if (help_) {
        return; // one help window at most; it is neither reloaded nor raised
    }
    help_ = new FrmHelp;
    help_->Form_Load(path, pos() + QPoint(0, px(450)));
}

} // namespace zcv::gui
