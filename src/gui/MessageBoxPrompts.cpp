#include "MessageBoxPrompts.h"

#include "FormControls.h"

#include <QFileDialog>
#include <QMessageBox>

namespace zcv::gui {
namespace {

QString filterOf(const FileChoice& choice)
{
    return choice.filterDescription + QStringLiteral(" (") + choice.filterPattern +
           QLatin1Char(')');
}

} // namespace

QString MessageBoxPrompts::caption() const
{
    return window_ ? window_->windowTitle() : QString();
}

void MessageBoxPrompts::inform(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, caption(), withDisplayLineBreaks(text), QMessageBox::Ok,
                    window_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool MessageBoxPrompts::confirmOkCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption(), withDisplayLineBreaks(text),
                    QMessageBox::Ok | QMessageBox::Cancel, window_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString MessageBoxPrompts::chooseOpenFile(const FileChoice& choice)
{
    return QFileDialog::getOpenFileName(window_, QString(), choice.initialName, filterOf(choice));
}

QString MessageBoxPrompts::chooseSaveFile(const FileChoice& choice)
{
    return QFileDialog::getSaveFileName(window_, QString(), choice.initialName, filterOf(choice),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace zcv::gui
