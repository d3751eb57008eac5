/*
 * Gives top-level windows a fixed border, a fixed outer size and a centred position, counting the
 * frame in both.
 */
#include "WindowFrame.h"

#include <QScreen>
#include <QWidget>

namespace zcv::gui {

Qt::WindowFlags fixedBorderFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void setFixedOuterSize(QWidget* window, QSize outer)
{
    // setFixedSize() takes the size without the frame: an outer 800x600 with a frame of 16x39
    // leaves 784x561.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->setFixedSize(outer - frame);
}

void centreOnScreen(QWidget* window)
{
    const QRect screen = window->screen()->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(screen.x() + (screen.width() - outer.width()) / 2,
                 screen.y() + (screen.height() - outer.height()) / 2);
}

} // namespace zcv::gui
