// Not a test: renders the backup editor offscreen on a pair backed up from zcv-sim's unit model,
// with a few values changed and a recipe copied, into a PNG for the README.
//   backupeditor-tool screenshot OUT.png
// Run with QT_QPA_PLATFORM=offscreen (scripts/screenshot-backup-editor.sh).

#include "ScriptedPrompts.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "ToolPicture.h"

#include "backup/BackupJob.h"
#include "gui/BackupEditor.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace zcv;
using namespace zcv::gui;

namespace {

// A backup of twelve recipes, at a fixed time, as the window would write it.
bool backUp(const QString& folder)
{
    test::TestBench bench;
    test::SimPeer peer(zsim::UnitState::makeDefault(true, 12));
    bench.port.setPeer(&peer);
    bench.context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
    bench.context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return runBackup(bench.context, {folder, false, [](int) { return true; }, 99}).succeeded();
}

int screenshot(const QString& out)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("Backups/Mixer 1"));
    if (!QDir().mkpath(folder) || !backUp(folder)) {
        std::fprintf(stderr, "cannot back up into %s\n", qPrintable(folder));
        return 1;
    }
    test::ScriptedPrompts prompts;
    BackupEditor editor(prompts);
    editor.resize(1100, 520);
    editor.show();
    editor.openFolder(folder, false);
    BackupEditDocument* document = editor.document();
    // Two values changed, one refused, and recipe 4 copied to 13.
    if (!document || !document->setRecipeValue(2, 3, QStringLiteral("62")) ||
        !document->setRecipeValue(5, 15, QStringLiteral("950")) ||
        !document->copyRecipe(4, 13, false)) {
        std::fprintf(stderr, "cannot edit %s\n", qPrintable(folder));
        return 1;
    }
    const Result<void> refused = document->setRecipeValue(3, 3, QStringLiteral("6.5"));
    editor.refusedLabel->setText(refused ? QString() : refused.text());
    editor.recipeTable->setCurrentIndex(editor.recipeTable->model()->index(1, 1));
    return saveToolPicture(editor, out);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("screenshot") && args.size() == 2) {
        return screenshot(args[1]);
    }
    std::fprintf(stderr, "usage: backupeditor-tool screenshot OUT.png\n");
    return 2;
}
