/*
 * Builds the page from two captioned frames, each holding one label, and two buttons that share a
 * position. Frames and buttons are placed through PageControl, the labels in twips relative to
 * their frame. Both labels start out empty.
 */
#include "FirmwareUpgradePage.h"

#include "FormControls.h"
#include "PageControl.h"

namespace zcv::gui {

FirmwareUpgradePage::FirmwareUpgradePage(PageControl& pages)
    : page(pages.addPage(QStringLiteral("Firmware Upgrade")))
{
    Frame2 =
        makeFrame(page, "Frame2", QStringLiteral("Firmware Upgrade File"), arial(9, Bold | Italic));
    pages.place(Frame2, QRect(1320, 2040, 5172, 972));
    LblFile = makeLabel(Frame2, "LblFile", QString(), arial(7.5, Bold));
    // Ends at 120 + 4932 = 5052, which leaves the same 120 twips on the right of the 5172 wide
    // frame as on the left.
    LblFile->setGeometry(twipRect(120, 240, 4932, 612));

    Frame3 = makeFrame(page, "Frame3", QStringLiteral("Installing Firmware Version:"),
                       arial(9, Bold | Italic));
    pages.place(Frame3, QRect(1320, 3240, 5172, 852));
    LblSoftware = makeLabel(Frame3, "LblSoftware", QString(), arial(10.5, Bold));
    LblSoftware->setGeometry(twipRect(840, 360, 3855, 255));

    // Cancel stands on the same spot as Upgrade and is shown in its place during a run.
    const QRect buttonAt(2880, 1320, 1932, 372);
    CmdUpgrade = makeButton(page, "CmdUpgrade", QStringLiteral("Upgrade"), arial(9.75));
    pages.place(CmdUpgrade, buttonAt);
    CmdCancel = makeButton(page, "CmdCancel", QStringLiteral("Cancel"), arial(9.75));
    pages.place(CmdCancel, buttonAt);
    // As the later sibling CmdCancel lies on top, so left visible it would cover CmdUpgrade and
    // take its clicks.
    CmdCancel->hide();
}

} // namespace zcv::gui
