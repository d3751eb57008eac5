#pragma once

#include "backup/RecipeSelection.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zcv::gui {

// "Recipe Selection": which recipes a backup saves. Modeless, left only by OK (which hides it,
// keeping the choices for the next backup) or Cancel (which destroys it).
class FrmBackup final : public QDialog
{
    Q_OBJECT
public:
    explicit FrmBackup(QWidget* parent = nullptr);

    const RecipeSelection& selection() const { return selection_; }
    QString recipeMaxText() const;
    // Puts text into the number box, as typing would.
    void setRecipeMaxText(const QString& text);

    QLabel* titleLabel = nullptr;
    // "All", "All up to recipe number", "Selection"
    std::array<QRadioButton*, 3> rangeOptions{};
    QLineEdit* TextRecipeMax = nullptr;
    std::array<QCheckBox*, RecipeSelection::RecipeCount> recipeBoxes{}; // element i: recipe i + 1
    QPushButton* okButton = nullptr;
    QPushButton* clearAllButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Escape and the window manager's close act as Cancel: the dialog has no other way out.
    void reject() override { cancelButton_Click(); }

signals:
    // OK was pressed; the dialog is hidden already.
    void okPressed();

private:
    void rangeOptions_Click(int index);
    void TextRecipeMax_Change(const QString& text);
    void okButton_Click();
    void clearAllButton_Click();
    void cancelButton_Click();
    // Shows the selection's state in the controls.
    void showSelection();

    RecipeSelection selection_;
};

} // namespace zcv::gui
