#pragma once

#include <QString>

#include <array>

namespace zcv {

// The choices of the recipe selection dialog, without widgets: which option is selected, the
// number box, and the 99 recipe boxes with their checked and enabled states.
class RecipeSelection
{
public:
    enum Option { All = 0, UpTo = 1, Selection = 2 };
    static constexpr int RecipeCount = 99;

    // A new dialog: "All" selected, the number box empty and disabled, no box checked, every
    // box enabled, "Clear All" disabled.
    RecipeSelection() { enabled_.fill(true); }

    // A click on one of the three options.
    void optionClicked(Option option);
    // The number box's text changed, by typing or by the program.
    void setNumberText(const QString& text);
    // "Clear All": every box unchecked, enabled states kept.
    void clearAll();
    // The user ticks or unticks box r.
    void setChecked(int recipe, bool checked) { checked_[recipe - 1] = checked; }

    Option option() const { return option_; }
    QString numberText() const { return numberText_; }
    bool numberBoxEnabled() const { return numberBoxEnabled_; }
    bool clearAllEnabled() const { return clearAllEnabled_; }
    bool checked(int recipe) const { return checked_[recipe - 1]; }
    bool enabled(int recipe) const { return enabled_[recipe - 1]; }

    // Whether the backup saves recipe r: "All" is selected or its box is checked.
    bool isChosen(int recipe) const { return option_ == All || checked(recipe); }

private:
    // Boxes 1..n checked and enabled, the rest unchecked and disabled.
    void checkFirst(int n);

    Option option_ = All;
    QString numberText_;
    bool numberBoxEnabled_ = false;
    bool clearAllEnabled_ = false;
    std::array<bool, RecipeCount> checked_{};
    std::array<bool, RecipeCount> enabled_{};
};

} // namespace zcv
