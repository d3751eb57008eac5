#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace zcv::gui {

// The help window: the help text in an editable box with a vertical scroll bar. Nothing typed
// into the box is saved. The window deletes itself when closed.
class FrmHelp final : public QWidget
{
    Q_OBJECT
public:
    FrmHelp();

    // Opens the window with its left edge at left and its top at top (outer corner, pixels),
    // paints it, then reads the whole file at helpPath into the box. A file that cannot be
    // read leaves the box empty.
    void Form_Load(const QString& helpPath, QPoint topLeft);

    QPlainTextEdit* TextHelp = nullptr;
};

} // namespace zcv::gui
