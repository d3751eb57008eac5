#pragma once

#include "FormLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// The kinds of controls the pages are made of, set up as the form draws them.
namespace zcv::gui {

// A label: text at the top left, wrapped within the label's width.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QFont& font);
// A frame whose caption stands on its top line, as the forms draw frames; the controls inside
// are placed from the frame's outer top left.
class FormFrame final : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    // QGroupBox works out its margins for a layout again when its font changes, which loads
    // the font there and then: for the frames of the pages not shown yet, a load that held up
    // the window's first showing. These frames hold no layout, so their margins do not matter.
    void changeEvent(QEvent* event) override;
};

// A frame with a caption; font is the caption's.
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption);
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, const QFont& font);
// Red text, as the form's warnings and status strip use.
void setRedText(QWidget* widget);

// The jobs end lines with CR or CR LF; labels and message boxes break lines at LF.
QString withDisplayLineBreaks(QString text);

} // namespace zcv::gui
