#pragma once

#include <QSize>
#include <Qt>

class QWidget;

// Top-level windows of fixed size, given by their outer size as the forms measure it.
namespace zcv::gui {

// A fixed single border: title and close button, no maximise or minimise button.
Qt::WindowFlags fixedBorderFlags();

// Fixes the window's size so that its outer size, frame included, is outer. The frame is
// known only once the window is shown, so this is called again then.
void setFixedOuterSize(QWidget* window, QSize outer);

// Centres the window, frame included, on its screen.
void centreOnScreen(QWidget* window);

} // namespace zcv::gui
