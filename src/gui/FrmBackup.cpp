/*
 * Keeps a RecipeSelection and the dialog's controls in step. A click on an option, an edit of the
 * number or Clear All changes the selection first; showSelection then writes the checks and
 * enabled states it answers back into the controls. A click on a recipe box only records its new
 * state, as the box shows it already. OK hides the dialog and emits okPressed with the selection
 * still held, while Cancel schedules the dialog's destruction.
 */
#include "FrmBackup.h"

#include "FormLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace zcv::gui {
namespace {

// The left column, and the two blocks of boxes on the right: five columns of ten each.
constexpr int Margin = 12;
constexpr int LeftWidth = 190;
constexpr int CellWidth = 48;
constexpr int CellHeight = 22;
constexpr int BlockGap = 14;
constexpr int GridLeft = Margin + LeftWidth + Margin;
constexpr int GridTop = 40;

} // namespace

// CustomizeWindowHint turns off the default title bar hints, so only the title is asked for,
// without a close button.
FrmBackup::FrmBackup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowTitle(QStringLiteral("Recipe Selection"));
    setModal(false);
    setFont(arial(8.25));

    titleLabel =
        control<QLabel>(this, "titleLabel", QStringLiteral("Select the recipes to back up"));
    titleLabel->setFont(arial(9.75, Bold));
    titleLabel->setGeometry(Margin, Margin, 400, 20);

    const char* captions[] = {"All", "All up to recipe number", "Selection"};
    auto* options = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        rangeOptions[i] =
            control<QRadioButton>(this, "rangeOptions", QString::fromLatin1(captions[i]));
        rangeOptions[i]->setProperty("index", i);
        rangeOptions[i]->setGeometry(Margin, GridTop + i * 34, 160, 22);
        // The id is cast to RecipeSelection::Option on a click and compared with option() in
        // showSelection, so the captions' order must match that enum.
        options->addButton(rangeOptions[i], i);
    }
    connect(options, &QButtonGroup::idClicked, this, &FrmBackup::rangeOptions_Click);

    TextRecipeMax = control<QLineEdit>(this, "TextRecipeMax");
    TextRecipeMax->setAlignment(Qt::AlignCenter);
    // Beside the second option, ending at pixel 202, the left column's right edge.
    TextRecipeMax->setGeometry(Margin + 160, GridTop + 34, 30, 22);
    connect(TextRecipeMax, &QLineEdit::textChanged, this, &FrmBackup::TextRecipeMax_Change);

    okButton = control<QPushButton>(this, "okButton", QStringLiteral("OK"));
    okButton->setStyleSheet(QStringLiteral("QPushButton { background-color: red; }"));
    okButton->setGeometry(Margin, GridTop + 120, 120, 30);
    clearAllButton = control<QPushButton>(this, "clearAllButton", QStringLiteral("Clear All"));
    clearAllButton->setGeometry(Margin, GridTop + 160, 120, 30);
    connect(okButton, &QPushButton::clicked, this, &FrmBackup::okButton_Click);
    connect(clearAllButton, &QPushButton::clicked, this, &FrmBackup::clearAllButton_Click);

    for (int i = 0; i < RecipeSelection::RecipeCount; ++i) {
        // Recipe 73 has i = 72: block 1, column 2, row 2, so x is 214 + 2 * 48 = 310 and y is 40 +
        // 234 + 2 * 22 = 318.
        const int recipe = i + 1;
        const int block = i / 50;         // 1-50 above, 51-99 below
        const int column = (i % 50) / 10; // five columns of ten
        const int row = i % 10;
        const int x = GridLeft + column * CellWidth;
        const int y = GridTop + block * (10 * CellHeight + BlockGap) + row * CellHeight;
        recipeBoxes[i] = control<QCheckBox>(this, "recipeBoxes");
        recipeBoxes[i]->setProperty("index", i);
        recipeBoxes[i]->setGeometry(x, y, 18, CellHeight);
        auto* label = control<QLabel>(this, qPrintable(QStringLiteral("Label%1").arg(recipe)),
                                      QString::number(recipe));
        label->setGeometry(x + 18, y, CellWidth - 18, CellHeight);
        // The setChecked calls in showSelection do not emit clicked, so a refresh never writes
        // back into the selection.
        connect(recipeBoxes[i], &QCheckBox::clicked, this,
                [this, recipe](bool checked) { selection_.setChecked(recipe, checked); });
    }

    const int height = GridTop + 2 * 10 * CellHeight + BlockGap + Margin;
    cancelButton = control<QPushButton>(this, "cancelButton", QStringLiteral("Cancel"));
    cancelButton->setGeometry(Margin, height - Margin - 30, 120, 30);
    connect(cancelButton, &QPushButton::clicked, this, &FrmBackup::cancelButton_Click);
    // Enter in the number box or on a check box must not start a backup: no button is the
    // default, and none becomes it by taking the focus.
    for (QPushButton* button : {okButton, clearAllButton, cancelButton}) {
        button->setAutoDefault(false);
    }

    setFixedSize(GridLeft + 5 * CellWidth + Margin, height);
    // Must follow the creation of the controls, since it writes to them.
    showSelection();
}

QString FrmBackup::recipeMaxText() const
{
    return TextRecipeMax->text();
}

void FrmBackup::setRecipeMaxText(const QString& text)
{
    // setText emits textChanged when the text differs, and TextRecipeMax_Change then updates the
    // selection; setting the same text again does nothing.
    TextRecipeMax->setText(text);
}

void FrmBackup::showSelection()
{
    const QSignalBlocker quiet(TextRecipeMax);
    for (int i = 0; i < 3; ++i) {
        // The exclusive group ignores unchecking its current button; checking the new one clears
        // the old, so a change from 0 to 2 works in this order too.
        rangeOptions[i]->setChecked(selection_.option() == i);
    }
    TextRecipeMax->setEnabled(selection_.numberBoxEnabled());
    clearAllButton->setEnabled(selection_.clearAllEnabled());
    for (int r = 1; r <= RecipeSelection::RecipeCount; ++r) {
        recipeBoxes[r - 1]->setChecked(selection_.checked(r));
        recipeBoxes[r - 1]->setEnabled(selection_.enabled(r));
    }
}

void FrmBackup::rangeOptions_Click(int index)
{
    selection_.optionClicked(RecipeSelection::Option(index));
    showSelection();
}

void FrmBackup::TextRecipeMax_Change(const QString& text)
{
    selection_.setNumberText(text);
    showSelection();
}

void FrmBackup::okButton_Click()
{
    hide();
    emit okPressed();
}

void FrmBackup::clearAllButton_Click()
{
    selection_.clearAll();
    showSelection();
}

void FrmBackup::cancelButton_Click()
{
    close();
    // Deletion waits for the event loop, because this can run inside the button's own signal or
    // the dialog's close handling. Being called again before then is harmless.
    deleteLater();
}

} // namespace zcv::gui
