#pragma once

#include "JobProgressShown.h"
#include "app/ComPortSelection.h"
#include "app/LineSession.h"

#include "site/SiteRun.h"
#include "site/SiteStore.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace zcv::gui {

// Tools > "Site Backup...": a plant's units in a table (name, port, folder, "Recipes only"),
// read from and saved as the site file that "zcv site" reads, each checked as that reader
// checks it; "Back Up All" and "Compare All" run them at once as "zcv site" does, each row with
// its progress, stage and result, and a backup of a site with a store commits and pushes as
// "zcv site" does, the store's result below the table. A unit on the main window's port runs
// through the main window's session, whose jobs stay off meanwhile; its status line says "Site
// backup running".
class SiteBackupWindow final : public QWidget
{
    Q_OBJECT
public:
    struct Parts
    {
        LineSession& mainSession; // the main window's
        ComPortSelection& ports;  // its port choice, and the "Com Port" captions
        UserPrompts& prompts;
        QString configPath;
        // How a unit's line is made where it is not the main window's; by default a port of
        // its own on the real clock.
        SiteRun::LineFor unitLines{};
        // "Backup History..." on a unit's folder, and "Open Folder" in the file manager.
        std::function<void(const QString& folder)> openHistory{};
        std::function<void(const QString& folder)> openFolder{};
    };

    SiteBackupWindow(const Parts& parts, QWidget* parent = nullptr);
    ~SiteBackupWindow() override;

    // Reads the site file at path into the table; says why in a message box when it cannot.
    bool openFile(const QString& path);
    // Saves the table to path, keeping what the file had that the table does not show.
    bool saveFile(const QString& path);
    // The site as the table holds it now.
    Site site() const;
    // The site as "zcv site" would read it from the saved table: folders resolved, each unit
    // with what its section holds besides; nothing while the table has a fault.
    const std::optional<Site>& checkedSite() const { return checked_; }
    // Why the units cannot run as they stand (the first fault), or empty.
    QString problem() const { return problem_; }
    const SiteRun* lastRun() const { return run_.get(); }
    // The last backup's store, while and after it runs; none for a site without one.
    const SiteStore* lastStore() const { return store_.get(); }

    enum Column {
        NameColumn,
        PortColumn,
        FolderColumn,
        RecipesOnlyColumn,
        ProgressColumn,
        StageColumn,
        ResultColumn,
        ChangesColumn,
        TimeColumn
    };
    QTableWidget* table = nullptr;
    QLabel* problemLabel = nullptr;
    QLabel* storeLabel = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* saveAsButton = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* backUpAllButton = nullptr;
    QPushButton* compareAllButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* differencesButton = nullptr;
    QPushButton* openFolderButton = nullptr;
    QPushButton* historyButton = nullptr;

    void addUnit(const SiteUnit& unit);
    void startRun(SiteTask task);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void addRow(const SiteUnit& unit);
    void check();
    void updateButtons();
    void updateTitle();
    bool onMainPort(const SiteUnit& unit) const;
    QString portText(int row) const;
    int selectedRow() const;
    QString folderOf(int row) const;
    void showStarted(int index);
    void showProgress(int index, const JobProgress& progress, qint64 atMs);
    void showEnded(int index);
    void finished();
    void showStore();
    void showDifferences();

    Parts parts_;
    QString filePath_;
    QString original_; // the text the site was read from
    Site base_;        // what the file had besides its units
    QList<int> lines_; // each row's header line in original_, 0 for a new row
    QString problem_;
    std::optional<Site> checked_;
    std::unique_ptr<SiteRun> run_;
    std::unique_ptr<SiteStore> store_; // after the run: it goes first, killing a git that runs
    std::map<int, JobProgressShown> progress_; // by unit
    bool holdsMainPort_ = false;
};

} // namespace zcv::gui
