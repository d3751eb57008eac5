/*
 * Lets the user walk the folders of a drive and keeps the open one in path_. Drive picks, double
 * clicks and newly created folders all end in setPath, which checks the folder, stores it, moves
 * the drive list to match and has refresh rebuild the folder list. The drive must be set before
 * refresh runs, because refresh reads the drive list to know where the chain of parent folders
 * ends.
 */
#include "BackupFolderChooser.h"

#include "DeferredIcon.h"

#include "app/BackupFolder.h"
#include "link/Timing.h"

#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace zcv::gui {
namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int IndentPerLevel = 2; // blanks before a folder name per level below the drive

} // namespace

BackupFolderChooser::BackupFolderChooser(QComboBox* drives, QListWidget* folders,
                                         QLineEdit* newName, QPushButton* createButton,
                                         UserPrompts& prompts)
    : QObject(folders), drives_(drives), folders_(folders), newName_(newName), prompts_(prompts)
{
    folders_->setIconSize(QSize(16, 16)); // small folder icons, so that several rows fit
    {
        const QSignalBlocker quiet(drives_);
        drives_->clear();
        drives_->addItems(backupDrives());
    }
    // The process's current folder is the starting point. If it cannot be opened, path_ stays
    // empty and the folder list is not filled.
    setPath(QDir::currentPath());
    connect(drives_, &QComboBox::activated, this, &BackupFolderChooser::Drive1_Change);
    connect(folders_, &QListWidget::itemDoubleClicked, this,
            &BackupFolderChooser::DirBackup_DblClick);
    connect(createButton, &QPushButton::clicked, this, &BackupFolderChooser::CmdNewDir_Click);
}

// Returns -1 when no drive holds the folder. With drives "/" and "/media/usb", the folder
// "/media/usb/zcv" begins with both, and the longer one wins. The separator added to the drive
// keeps "/media/usb2" from counting as part of "/media/usb".
int BackupFolderChooser::driveIndexFor(const QString& folder) const
{
    int best = -1;
    qsizetype bestLength = -1;
    const QString cleanFolder = QDir::cleanPath(folder);
    for (int i = 0; i < drives_->count(); ++i) {
        const QString drive = QDir::cleanPath(QDir::fromNativeSeparators(drives_->itemText(i)));
        const bool holds = cleanFolder == drive ||
                           cleanFolder.startsWith(drive.endsWith('/') ? drive : drive + '/');
        if (holds && drive.size() > bestLength) {
            best = i;
            bestLength = drive.size();
        }
    }
    return best;
}

bool BackupFolderChooser::setPath(const QString& folder)
{
    // The check comes before any change, so a refused folder leaves path_, the drive list and the
    // folder list untouched.
    if (!canOpenFolder(folder)) {
        return false;
    }
    path_ = QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
    const int drive = driveIndexFor(QDir::fromNativeSeparators(path_));
    if (drive >= 0) {
        const QSignalBlocker quiet(drives_);
        drives_->setCurrentIndex(drive);
    }
    refresh();
    return true;
}

void BackupFolderChooser::refresh()
{
    folders_->clear();
    // Looked up when drawn: at start-up that is after the window is shown.
    const QIcon folderIcon =
        deferredIcon([] { return QFileIconProvider().icon(QFileIconProvider::Folder); });
    const QString drive = drives_->currentIndex() >= 0
                              ? QDir::cleanPath(QDir::fromNativeSeparators(drives_->currentText()))
                              : QDir::rootPath();
    // The chain from the drive down to the open folder.
    QStringList chain;
    // Climbs from the open folder and puts each parent in front, until the drive is reached or
    // cdUp fails, as it does at the root. With drive "/" and path "/home/zcv" the chain is "/",
    // "/home", "/home/zcv"; they are indented by 0, 2 and 4 blanks, and the subfolders that follow
    // by 6.
    for (QDir dir(QDir::fromNativeSeparators(path_));;) {
        chain.prepend(dir.absolutePath());
        if (QDir::cleanPath(dir.absolutePath()) == drive || !dir.cdUp()) {
            break;
        }
    }
    int level = 0;
    for (const QString& folder : std::as_const(chain)) {
        const QString name = level == 0 ? QDir::toNativeSeparators(folder) : QDir(folder).dirName();
        auto* item =
            new QListWidgetItem(folderIcon, QString(level * IndentPerLevel, ' ') + name, folders_);
        item->setData(PathRole, folder);
        ++level;
    }
    // Must run before the subfolders are added: at this point the last row is the open folder.
    folders_->setCurrentRow(folders_->count() - 1);
    const QDir open(QDir::fromNativeSeparators(path_));
    const QFileInfoList subfolders =
        open.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subfolders) {
        if (!sub.isDir()) {
            continue; // a link to something that is no folder
        }
        auto* item = new QListWidgetItem(
            folderIcon, QString(level * IndentPerLevel, ' ') + sub.fileName(), folders_);
        item->setData(PathRole, sub.absoluteFilePath());
    }
}

void BackupFolderChooser::Drive1_Change(int index)
{
    // Compares with the drive of path_, not with what the drive list showed before, so a drive
    // that failed can be picked again and is then tried again.
    if (index == driveIndexFor(QDir::fromNativeSeparators(path_))) {
        return; // the drive of the open folder, picked again: the open folder stays
    }
    const QString previous = path_;
    if (!setPath(QDir::fromNativeSeparators(drives_->itemText(index)))) {
        prompts_.inform(QStringLiteral("Invalid Directory - please select another"));
        // path_ is unchanged after the failure, but the drive list already shows the new drive.
        // This call selects the old drive again and rebuilds the folder list from it.
        setPath(previous);
        // The drive list keeps showing the drive that failed.
        const QSignalBlocker quiet(drives_);
        drives_->setCurrentIndex(index);
    }
}

void BackupFolderChooser::DirBackup_DblClick(QListWidgetItem* item)
{
    // The path is copied out first, because setPath rebuilds the list and that deletes item.
    const QString folder = item->data(PathRole).toString();
    if (!setPath(folder)) {
        prompts_.inform(QStringLiteral("Invalid Directory - please select another"));
    }
}

void BackupFolderChooser::CmdNewDir_Click()
{
    const Result<QString> made = createNewFolder(path_, newName_->text());
    if (!made) {
        prompts_.inform(made.text());
        return;
    }
    // The list shows the new folder after a short pause, as a file manager's would.
    QTimer::singleShot(timing::NewFolderPause, this, [this, folder = *made] { setPath(folder); });
}

} // namespace zcv::gui
