#include "FormatFilesPage.h"

#include "FormControls.h"
#include "PageControl.h"

namespace zcv::gui {

FormatFilesPage::FormatFilesPage(PageControl& pages)
    : page(pages.addPage(QStringLiteral("Format  Files")))
{
    Frame1 = makeFrame(page, "Frame1", QStringLiteral("Format Recipe"), arial(9, Bold | Italic));
    pages.place(Frame1, QRect(1320, 1680, 5295, 1452));
    Command3 = makeButton(Frame1, "Command3", QStringLiteral("Re-Format"), arial(9.75));
    Command3->setGeometry(twipRect(1680, 480, 2172, 612));

    Frame4 =
        makeFrame(page, "Frame4", QStringLiteral("Format System File"), arial(9, Bold | Italic));
    pages.place(Frame4, QRect(1320, 3600, 5295, 1452));
    Command4 = makeButton(Frame4, "Command4", QStringLiteral("Re-Format"), arial(9.75));
    Command4->setGeometry(twipRect(1680, 480, 2172, 612));
}

} // namespace zcv::gui
