/*
 * Adds the page to the page control and puts two captioned frames on it, each holding one button;
 * no click is connected here.
 */
#include "FormatFilesPage.h"

#include "FormControls.h"
#include "PageControl.h"

namespace zcv::gui {

FormatFilesPage::FormatFilesPage(PageControl& pages)
    : page(pages.addPage(QStringLiteral("Format  Files")))
{
    Frame1 = makeFrame(page, "Frame1", QStringLiteral("Format Recipe"), arial(9, Bold | Italic));
    pages.place(Frame1, QRect(1320, 1680, 5295, 1452));
    recipeReportButton =
        makeButton(Frame1, "recipeReportButton", QStringLiteral("Re-Format"), arial(9.75));
    // Counted from the frame's outer top left: 1680 twips become pixel 112, 480 become 32.
    recipeReportButton->setGeometry(twipRect(1680, 480, 2172, 612));

    Frame4 =
        makeFrame(page, "Frame4", QStringLiteral("Format System File"), arial(9, Bold | Italic));
    pages.place(Frame4, QRect(1320, 3600, 5295, 1452));
    systemReportButton =
        makeButton(Frame4, "systemReportButton", QStringLiteral("Re-Format"), arial(9.75));
    systemReportButton->setGeometry(twipRect(1680, 480, 2172, 612));
}

} // namespace zcv::gui
