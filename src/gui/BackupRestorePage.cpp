/*
 * Builds the whole page in one constructor, at fixed positions given in twips. The note and the
 * outer frames are placed through PageControl; the controls within a frame get a geometry relative
 * to that frame, for which inFrame subtracts the frame's origin. Controls that other code uses are
 * kept in the struct's pointers, while the note and the frames are reached only through locals
 * here. No signals are connected here.
 */
#include "BackupRestorePage.h"

#include "FormControls.h"
#include "PageControl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace zcv::gui {
namespace {

// The frames as the form places them on the page control, in twips.
const QRect Frame6At(120, 1200, 7695, 855);
const QRect Frame7At(120, 2160, 7695, 2775);
// Relative to Frame7, unlike the other frames, so it needs Frame7's origin added before it can
// serve as a page control position.
const QRect Frame8At(4440, 360, 3135, 1215); // inside Frame7
const QRect Frame9At(120, 5040, 7695, 855);

// The form gives the controls inside the frames relative to the page control; this maps
// such a position into the frame whose top left is at frameOrigin (also page control twips).
QRect inFrame(QPoint frameOrigin, int x, int y, int width, int height)
{
    // Only the position shifts; the size passes through. OptionFull at 480, 1560 in Frame6 at 120,
    // 1200 lands at 360, 360 inside the frame.
    return twipRect(x - frameOrigin.x(), y - frameOrigin.y(), width, height);
}

} // namespace

BackupRestorePage::BackupRestorePage(PageControl& pages)
    : page(pages.addPage(QStringLiteral("Backup / Restore")))
{
    QLabel* const Label2 =
        makeLabel(page, "Label2",
                  QStringLiteral(
                      "Note: Set the ZC05 to the Start page before beginning a backup or restore."),
                  arial(9.75, Italic));
    setRedText(Label2);
    pages.place(Label2, QRect(480, 720, 6975, 345));

    QGroupBox* const Frame6 = makeFrame(
        page, "Frame6", QStringLiteral("1 - Select which type of backup or restore to use"));
    pages.place(Frame6, Frame6At);
    OptionFull = control<QRadioButton>(Frame6, "OptionFull",
                                       QStringLiteral("Full (System and recipe parameters)"));
    OptionFull->setFont(arial(9.75, Bold));
    OptionFull->setGeometry(inFrame(Frame6At.topLeft(), 480, 1560, 4215, 252));
    // Radio buttons with the same parent exclude each other, so checking OptionRecipe clears this
    // one. The backup and restore jobs therefore need to read only OptionRecipe.
    OptionFull->setChecked(true);
    OptionRecipe = control<QRadioButton>(Frame6, "OptionRecipe", QStringLiteral("Recipes Only"));
    OptionRecipe->setFont(arial(9.75, Bold));
    OptionRecipe->setGeometry(inFrame(Frame6At.topLeft(), 4800, 1560, 1692, 252));

    QGroupBox* const Frame7 =
        makeFrame(page, "Frame7",
                  QStringLiteral("2 - For restoring data, select where the files are saved "
                                 "-- for backup select where to save"));
    pages.place(Frame7, Frame7At);
    Drive1 = control<QComboBox>(Frame7, "Drive1");
    Drive1->setGeometry(inFrame(Frame7At.topLeft(), 240, 2640, 4215, 315));
    DirBackup = control<QListWidget>(Frame7, "DirBackup");
    DirBackup->setGeometry(inFrame(Frame7At.topLeft(), 240, 3120, 4215, 1215));

    QGroupBox* const Frame8 =
        makeFrame(Frame7, "Frame8", QStringLiteral("If required, create a new folder"));
    // Already relative to its parent Frame7, so it is converted without subtracting an origin.
    Frame8->setGeometry(twipRect(Frame8At.x(), Frame8At.y(), Frame8At.width(), Frame8At.height()));
    // Frame8's corner in page control twips: 120 + 4440 = 4560 and 2160 + 360 = 2520. TextNewDir
    // at 4680, 2880 thus lands at 120, 360 inside Frame8. Moving Frame7At alone would shift the
    // frames but not the controls' positions on the page, so the numbers have to change together.
    const QPoint frame8Origin = Frame7At.topLeft() + Frame8At.topLeft();
    TextNewDir = control<QLineEdit>(Frame8, "TextNewDir");
    TextNewDir->setFont(arial(7.5));
    TextNewDir->setGeometry(inFrame(frame8Origin, 4680, 2880, 2895, 288));
    CmdNewDir = makeButton(Frame8, "CmdNewDir", QStringLiteral("Create New Folder"), arial(9.75));
    CmdNewDir->setGeometry(inFrame(frame8Origin, 5160, 3240, 2055, 285));

    QGroupBox* const Frame9 =
        makeFrame(page, "Frame9", QStringLiteral("3 - Select Backup or Restore"));
    pages.place(Frame9, Frame9At);
    CmdBackUp = makeButton(Frame9, "CmdBackUp", QStringLiteral("Back-Up"), arial(11.25, Bold));
    CmdBackUp->setGeometry(inFrame(Frame9At.topLeft(), 2160, 5280, 1695, 495));
    CmdRestore = makeButton(Frame9, "CmdRestore", QStringLiteral("Restore"), arial(11.25, Bold));
    // CmdBackUp ends at 2160 + 1695 = 3855, which leaves a gap of 105 twips before this button.
    CmdRestore->setGeometry(inFrame(Frame9At.topLeft(), 3960, 5280, 1695, 495));
}

} // namespace zcv::gui
