// The jobs' questions as message boxes and file dialogs over the main window.

#include "gui/MessageBoxPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zcv;
using namespace zcv::gui;

namespace {

// Runs act on the modal dialog as soon as it is up. Should act leave that dialog up, it is
// rejected a few seconds later, so that a test fails instead of hanging; no other dialog is.
void whenModal(std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer(qApp); // deleted with the application at the latest
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            const QPointer<QDialog> acted = qobject_cast<QDialog*>(dialog);
            act(dialog);
            QTimer::singleShot(3000, qApp, [acted] {
                if (acted && acted->isVisible()) {
                    acted->reject();
                }
            });
        }
    });
    poll->start(10);
}

// The folder a file dialog opened in. The dialog then takes answer, or is cancelled when answer
// is empty.
QString folderOfDialog(const std::function<QString()>& ask, const QString& answer = {})
{
    QString folder;
    whenModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        folder = files->directory().absolutePath();
        if (answer.isEmpty()) {
            files->reject();
            return;
        }
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(answer);
        static_cast<QDialog*>(files)->accept();
    });
    const QString chosen = ask();
    if (chosen != answer) {
        return QStringLiteral("<answered %1>").arg(chosen);
    }
    return folder;
}

} // namespace

class TestMessageBoxPrompts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void informHasOkOnly();
    void confirmDefaultsToCancel();
    void confirmOk();
    void saveDialog_data();
    void saveDialog();
    void openDialogCancelled();
    void dialogsOpenWhereTheirKindWasLastUsed();

private:
    QWidget* window_ = nullptr;
    MessageBoxPrompts prompts_;
};

void TestMessageBoxPrompts::init()
{
    window_ = new QWidget;
    window_->setWindowTitle("Zelto-Control V Utility (KQ0917 V7.6)");
    window_->show();
    prompts_.setWindow(window_);
}

void TestMessageBoxPrompts::cleanup()
{
    delete window_;
}

void TestMessageBoxPrompts::informHasOkOnly()
{
    QString caption;
    QString text;
    QList<QAbstractButton*> buttons;
    QMessageBox::Icon icon = QMessageBox::Critical;
    whenModal([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        buttons = box->buttons();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    prompts_.inform("No com ports - please check comms");

    QCOMPARE(caption, window_->windowTitle());
    QCOMPARE(text, QStringLiteral("No com ports - please check comms"));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(icon, QMessageBox::NoIcon);
}

void TestMessageBoxPrompts::confirmDefaultsToCancel()
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        text = box->text();
        icon = box->icon();
        QCOMPARE(box->buttons().size(), 2);
        QCOMPARE(box->windowTitle(), window_->windowTitle());
        // Enter takes the default button.
        QTest::keyClick(box, Qt::Key_Return);
    });
    const bool answer = prompts_.confirmOkCancel(
        "Recipe and System backup file already exists.\rPress OK to overwrite this file or\r"
        "Cancel to select another directory");

    QVERIFY(!answer);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("Recipe and System backup file already exists.\nPress OK to "
                                  "overwrite this file or\nCancel to select another directory"));
}

void TestMessageBoxPrompts::confirmOk()
{
    whenModal([](QWidget* dialog) {
        qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
    });
    QVERIFY(prompts_.confirmOkCancel("System backup file already exists."));
}

void TestMessageBoxPrompts::saveDialog_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shownFilter");

    QTest::newRow("pattern as description") << "(*.txt)"
                                            << "(*.txt)";
    QTest::newRow("words") << "Text files"
                           << "Text files (*.txt)";
}

void TestMessageBoxPrompts::saveDialog()
{
    QFETCH(QString, description);
    QFETCH(QString, shownFilter);

    // An existing file is taken without a question: the mix log appends to it.
    QTemporaryDir dir;
    const QString existing = dir.filePath("log.txt");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList filters;
    QStringList preset;
    whenModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        filters = files->nameFilters();
        preset = files->selectedFiles();
        QVERIFY(files->testOption(QFileDialog::DontConfirmOverwrite));
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(existing);
        static_cast<QDialog*>(files)->accept(); // as the Save button does
    });
    const QString chosen =
        prompts_.chooseSaveFile({"ZeltoControlVMixLog", description, "*.txt", false});

    QCOMPARE(filters, QStringList{shownFilter});
    QCOMPARE(preset.size(), 1);
    QVERIFY(preset.first().endsWith("/ZeltoControlVMixLog"));
    QCOMPARE(chosen, existing);
    QVERIFY(!QApplication::activeModalWidget()); // no overwrite question came up
}

void TestMessageBoxPrompts::openDialogCancelled()
{
    QStringList filters;
    whenModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
        filters = files->nameFilters();
        files->reject();
    });
    const QString chosen =
        prompts_.chooseOpenFile({QString(), "Software upgrades (*.bin)", "*.bin", true});
    QCOMPARE(chosen, QString());
    QCOMPARE(filters, QStringList{"Software upgrades (*.bin)"});
}

// Each kind of file (by its pattern) has its folder, remembered from the last file chosen;
// a kind not used yet starts in the program's start folder.
void TestMessageBoxPrompts::dialogsOpenWhereTheirKindWasLastUsed()
{
    const QString start = QDir::currentPath();
    QTemporaryDir backups;
    QTemporaryDir reports;
    QFile recipes(backups.filePath("Recipes.ZC5"));
    QVERIFY(recipes.open(QIODevice::WriteOnly));
    recipes.close();
    const FileChoice backup{"Recipes", "(*.ZC5)", "*.ZC5", true};
    const FileChoice report{"FRecipe", "(*.txt)", "*.txt", true};
    const FileChoice image{QString(), "Software upgrades (*.bin)", "*.bin", true};
    const auto open = [this](const FileChoice& c) {
        return [this, c] { return prompts_.chooseOpenFile(c); };
    };
    const auto save = [this](const FileChoice& c) {
        return [this, c] { return prompts_.chooseSaveFile(c); };
    };

    QCOMPARE(folderOfDialog(open(backup), recipes.fileName()), start);
    QCOMPARE(folderOfDialog(save(report), reports.filePath("report.txt")), start);
    QCOMPARE(folderOfDialog(open(backup)), backups.path());
    QCOMPARE(folderOfDialog(save(report)), reports.path());
    // The mix log's files are text files too.
    QCOMPARE(folderOfDialog(save({"ZeltoControlVMixLog", "(*.txt)", "*.txt", false})),
             reports.path());
    // A cancelled dialog changes nothing; an unused kind starts in the start folder.
    QCOMPARE(folderOfDialog(open(image)), start);
    QCOMPARE(folderOfDialog(open(image)), start);
    QCOMPARE(folderOfDialog(save(report)), reports.path());
}

QTEST_MAIN(TestMessageBoxPrompts)
#include "tst_messageboxprompts.moc"
