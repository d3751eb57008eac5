#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

namespace zcv::gui {

class PageControl;

// Page 3, "Format  Files": one Re-Format button for recipe backup files, one for system
// backup files.
struct FormatFilesPage
{
    explicit FormatFilesPage(PageControl& pages);

    QWidget* page = nullptr;
    QGroupBox* Frame1 = nullptr; // "Format Recipe"
    QPushButton* recipeReportButton = nullptr;
    QGroupBox* Frame4 = nullptr; // "Format System File"
    QPushButton* systemReportButton = nullptr;
};

} // namespace zcv::gui
