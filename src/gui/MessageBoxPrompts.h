#pragma once

#include "app/UserPrompts.h"

#include <QPointer>
#include <QWidget>

namespace zcv::gui {

// The jobs' questions as modal message boxes and file dialogs over the main window, with the
// window's title as caption.
class MessageBoxPrompts final : public UserPrompts
{
public:
    // The window that owns the boxes; set once it exists.
    void setWindow(QWidget* window) { window_ = window; }

    void inform(const QString& text) override;
    bool confirmOkCancel(const QString& text) override;
    // The open dialog takes existing files only. The save dialog takes new and existing names
    // alike and asks nothing about an existing file: the mix log appends to it, and a report
    // replaces the file the user named.
    QString chooseOpenFile(const FileChoice& choice) override;
    QString chooseSaveFile(const FileChoice& choice) override;

private:
    QString caption() const;

    QPointer<QWidget> window_;
};

} // namespace zcv::gui
