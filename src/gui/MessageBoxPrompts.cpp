/*
 * Asks the user through modal message boxes and file dialogs. Each of them runs inside asking(),
 * whose counter tells dismissOpen() whether one of ours is open. The file dialogs take their start
 * path from the folder last used for the same filter pattern, and remember() stores the folder of
 * the new choice on the way out.
 */
#include "MessageBoxPrompts.h"

#include "FormControls.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zcv::gui {
namespace {

// "description (pattern)", the pattern in brackets at the end where Qt looks for it. A
// description that ends with it already, as "(*.txt)" does, is taken as it is.
QString filterOf(const FileChoice& choice)
{
    const QString bracketed = QLatin1Char('(') + choice.filterPattern + QLatin1Char(')');
    if (choice.filterDescription.endsWith(bracketed)) {
        return choice.filterDescription;
    }
    return choice.filterDescription + QLatin1Char(' ') + bracketed;
}

} // namespace

QString MessageBoxPrompts::caption() const
{
    // The window is held by a QPointer, so once it is destroyed the caption is empty rather than
    // read from a dead object.
    return window_ ? window_->windowTitle() : QString();
}

void MessageBoxPrompts::inform(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, caption(), withDisplayLineBreaks(text), QMessageBox::Ok,
                    window_);
    // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    asking([&] { return box.exec(); });
}

bool MessageBoxPrompts::confirmOkCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption(), withDisplayLineBreaks(text),
                    QMessageBox::Ok | QMessageBox::Cancel, window_);
    box.setTextFormat(Qt::PlainText);
    // Enter and Escape both cancel, so a stray key press does not confirm.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return asking([&] { return box.exec(); }) == QMessageBox::Ok;
}

QString MessageBoxPrompts::startPath(const FileChoice& choice) const
{
    // Until a file of this kind has been chosen, the lookup falls back to the start folder.
    return QDir(lastFolders_.value(choice.filterPattern, startFolder_))
        .filePath(choice.initialName);
}

QString MessageBoxPrompts::remember(const FileChoice& choice, const QString& chosen)
{
    // A cancelled dialog yields an empty path, which must not replace the remembered folder.
    if (!chosen.isEmpty()) {
        lastFolders_.insert(choice.filterPattern, QFileInfo(chosen).absolutePath());
    }
    return chosen;
}

QString MessageBoxPrompts::chooseOpenFile(const FileChoice& choice)
{
    return remember(choice, asking([&] {
                        return QFileDialog::getOpenFileName(window_, QString(), startPath(choice),
                                                            filterOf(choice));
                    }));
}

QString MessageBoxPrompts::chooseSaveFile(const FileChoice& choice)
{
    return remember(choice, asking([&] {
                        return QFileDialog::getSaveFileName(window_, QString(), startPath(choice),
                                                            filterOf(choice), nullptr,
                                                            QFileDialog::DontConfirmOverwrite);
                    }));
}

void MessageBoxPrompts::dismissOpen()
{
    // Ours is modal: while it is open, it is the active modal widget.
    if (open_ > 0) {
        // Rejecting ends the dialog's exec(), so the waiting method returns as if the user had
        // cancelled.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    }
}

} // namespace zcv::gui
