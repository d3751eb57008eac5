/*
 * Makes the forms' labels, buttons and frames with shared settings on top of control(), and draws
 * the frames itself. makeFrame returns a FormFrame as a plain QGroupBox, whose paintEvent draws an
 * etched border with the caption set into its top line. Two helpers turn a widget's text red and
 * unify line breaks.
 */
#include "FormControls.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace zcv::gui {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font)
{
    auto* label = control<QLabel>(parent, name, text);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    // By default a QLabel guesses whether its text is rich text; this shows any markup characters
    // as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QFont& font)
{
    auto* button = control<QPushButton>(parent, name, caption);
    button->setFont(font);
    // In a dialog push buttons are auto-default, so Enter could press one that merely has the
    // focus.
    button->setAutoDefault(false);
    return button;
}

void FormFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // One average character wider than the text, which is drawn centred, so half a character stays
    // free on each side. With an average of 6 and a text 100 wide, the rectangle starts at 6 and
    // is 106 wide.
    const QRect captionRect(metrics.averageCharWidth(), 0,
                            metrics.horizontalAdvance(title()) + metrics.averageCharWidth(),
                            metrics.height());

    // An etched line through the middle of the caption, left out behind it.
    if (!title().isEmpty()) {
        painter.setClipRegion(QRegion(rect()).subtracted(captionRect));
    }
    // The top edge moves down by half the caption's height: at a height of 16 the line runs at 8.
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true);
    // The clip region leaves out the caption's rectangle, so clipping has to end before the
    // caption is drawn.
    painter.setClipping(false);

    style()->drawItemText(&painter, captionRect, Qt::AlignCenter, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

void FormFrame::changeEvent(QEvent* event)
{
    // Passes over QGroupBox's own handling of a font change. A repaint is enough for the drawing,
    // since paintEvent measures the current font each time.
    if (event->type() == QEvent::FontChange) {
        QWidget::changeEvent(event); // repainted and laid out anew, as any widget
        return;
    }
    QGroupBox::changeEvent(event);
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption)
{
    return control<FormFrame>(parent, name, caption);
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, const QFont& font)
{
    auto* frame = makeFrame(parent, name, caption);
    frame->setFont(font);
    return frame;
}

void setRedText(QWidget* widget)
{
    // Changes a copy of the widget's own palette, so its other colours stay. WindowText is the
    // role that labels and FormFrame's caption are drawn in.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    widget->setPalette(palette);
}

QString withDisplayLineBreaks(QString text)
{
    // The pairs have to go first: replacing each \r beforehand would turn one \r\n into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace zcv::gui
