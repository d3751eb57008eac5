#pragma once

#include "app/UserPrompts.h"

#include <QDir>
#include <QHash>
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
    // replaces the file the user named. Both open in the folder of the last file chosen of the
    // same kind (filter pattern), for as long as the program runs; at first in the start folder.
    QString chooseOpenFile(const FileChoice& choice) override;
    QString chooseSaveFile(const FileChoice& choice) override;
    // Rejects the box or dialog that one of the above has open, if any.
    void dismissOpen() override;

private:
    // Counts the boxes and dialogs open from here while fn runs.
    template <typename F> auto asking(F fn)
    {
        ++open_;
        auto answer = fn();
        --open_;
        return answer;
    }

    QString caption() const;
    // Where a dialog for choice starts: its initial name in the kind's folder.
    QString startPath(const FileChoice& choice) const;
    // Keeps the folder of a chosen file for its kind; returns chosen.
    QString remember(const FileChoice& choice, const QString& chosen);

    QPointer<QWidget> window_;
    const QString startFolder_ = QDir::currentPath();
    QHash<QString, QString> lastFolders_; // filter pattern -> folder
    int open_ = 0;
};

} // namespace zcv::gui
