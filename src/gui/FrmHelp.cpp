#include "FrmHelp.h"

#include "FormLayout.h"
#include "WindowFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>

namespace zcv::gui {
namespace {

const QSize HelpOuterSize = twipSize(9090, 7305);

} // namespace

FrmHelp::FrmHelp() : QWidget(nullptr, fixedBorderFlags())
{
    setObjectName(QStringLiteral("FrmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(arial(8.25));
    TextHelp = control<QPlainTextEdit>(this, "TextHelp");
    TextHelp->setGeometry(twipRect(120, 120, 8775, 6615));
    TextHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void FrmHelp::Form_Load(const QString& helpPath, QPoint topLeft)
{
    setFixedOuterSize(this, HelpOuterSize);
    move(topLeft);
    setWindowTitle(QStringLiteral("Zelto-Control V Utility - Help"));
    show();
    // Painted before the file is read. The window may be closed meanwhile.
    const QPointer<FrmHelp> alive(this);
    QCoreApplication::processEvents();
    if (!alive) {
        return;
    }
    setFixedOuterSize(this, HelpOuterSize); // now that the frame is known
    move(topLeft);

    QFile file(helpPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return;
    }
    // 8-bit text, one character per byte.
    TextHelp->setPlainText(QString::fromLatin1(bytes));
}

} // namespace zcv::gui
