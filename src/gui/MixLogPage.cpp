/*
 * Builds the Mix Log page: one frame with a caption, a label for the file path and the download
 * button. The label starts empty; MixLogJobs fills it and handles the button.
 */
#include "MixLogPage.h"

#include "FormControls.h"
#include "PageControl.h"

#include <QGroupBox>

namespace zcv::gui {

// The page is added in the initializer list because the frame needs it as parent.
MixLogPage::MixLogPage(PageControl& pages) : page(pages.addPage(QStringLiteral("Mix Log")))
{
    QGroupBox* const Frame5 =
        makeFrame(page, "Frame5", QStringLiteral("Download Mix Log"), arial(9, Bold | Italic));
    pages.place(Frame5, QRect(360, 2040, 7215, 1935));
    QLabel* const Label8 =
        makeLabel(Frame5, "Label8", QStringLiteral("Log File:"), arial(7.5, Bold | Italic));
    Label8->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label8->setGeometry(twipRect(240, 240, 732, 252));
    LblMixLogFile = makeLabel(Frame5, "LblMixLogFile", QString(), arial(7.5));
    LblMixLogFile->setGeometry(twipRect(360, 480, 6615, 735));
    CmdMixLog = makeButton(Frame5, "CmdMixLog", QStringLiteral("Download"), arial(9.75));
    CmdMixLog->setGeometry(twipRect(2760, 1200, 1692, 492));
}

} // namespace zcv::gui
