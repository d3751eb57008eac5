/*
 * Keeps the dialog's state in step as options are clicked and the number text changes; both paths
 * read the text through readRoundedNumber and let checkFirst set the boxes.
 */
#include "RecipeSelection.h"

#include "NumberText.h"

namespace zcv {

void RecipeSelection::checkFirst(int n)
{
    for (int r = 1; r <= RecipeCount; ++r) {
        checked_[r - 1] = r <= n;
        enabled_[r - 1] = r <= n;
    }
}

void RecipeSelection::optionClicked(Option option)
{
    option_ = option;
    if (option_ == All) {
        clearAllEnabled_ = false;
        numberBoxEnabled_ = false;
        checked_.fill(true);
        enabled_.fill(true);
    }
    if (option_ == UpTo) {
        numberBoxEnabled_ = true;
        // Text that is no number leaves the boxes and "Clear All" as they were.
        if (const auto n = readRoundedNumber(numberText_)) {
            clearAllEnabled_ = false;
            if (*n >= 1 && *n <= RecipeCount) {
                checkFirst(int(*n));
            }
        }
    }
    if (option_ == Selection) {
        clearAllEnabled_ = true;
        numberBoxEnabled_ = false;
        enabled_.fill(true);
    }
}

void RecipeSelection::setNumberText(const QString& text)
{
    numberText_ = text;
    // 0 counts here and unchecks and disables all 99 boxes; "2.5" rounds to 2 and keeps boxes 1
    // and 2.
    if (const auto n = readRoundedNumber(text); n && *n >= 0 && *n <= RecipeCount) {
        checkFirst(int(*n));
    }
}

void RecipeSelection::clearAll()
{
    checked_.fill(false);
}

} // namespace zcv
