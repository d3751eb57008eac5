// The box logic of the recipe selection dialog.

#include "backup/RecipeSelection.h"

#include <QTest>

using namespace zcv;

namespace {

// "1-12,15" for the recipes where pred holds; "" for none.
QString ranges(const std::function<bool(int)>& pred)
{
    QStringList parts;
    for (int r = 1; r <= RecipeSelection::RecipeCount; ++r) {
        if (!pred(r)) {
            continue;
        }
        // Extends the run as far as pred holds. For 1 to 12 and 15, r = 1 moves end to 12 and adds
        // "1-12", and the search goes on at 13.
        int end = r;
        // The limit is tested first, so pred is never called with a number above the last recipe.
        while (end < RecipeSelection::RecipeCount && pred(end + 1)) {
            ++end;
        }
        parts.append(end == r ? QString::number(r) : QStringLiteral("%1-%2").arg(r).arg(end));
        // Skips the run just written; without this, 2 to 12 would be listed again as shorter runs.
        r = end;
    }
    return parts.join(',');
}

// Plays "all", "upto", "sel", "text:<t>", "clear", "tick:<r>", "untick:<r>" in order.
void play(RecipeSelection& s, const QString& script)
{
    // Empty parts are skipped, so an empty script plays no step and shows the state of a new
    // selection. A step cannot contain a blank itself.
    for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
        // Everything after the first colon, or empty for a step without an argument.
        const QString arg = step.section(':', 1);
        if (step == "all") {
            s.optionClicked(RecipeSelection::All);
        } else if (step == "upto") {
            s.optionClicked(RecipeSelection::UpTo);
        } else if (step == "sel") {
            s.optionClicked(RecipeSelection::Selection);
        } else if (step.startsWith("text:")) {
            s.setNumberText(arg);
        } else if (step == "clear") {
            s.clearAll();
        } else if (step.startsWith("tick:")) {
            s.setChecked(arg.toInt(), true);
        } else if (step.startsWith("untick:")) {
            s.setChecked(arg.toInt(), false);
        } else {
            // Marks the test as failed, so a mistyped step cannot pass as one that does nothing.
            QFAIL(qPrintable("unknown step " + step));
        }
    }
}

} // namespace

// Drives RecipeSelection without a dialog. Each row is a script of clicks and typed texts,
// followed by the expected ticks, enabled boxes and the state of the two controls.
class TestRecipeSelection : public QObject
{
    Q_OBJECT
private slots:
    void boxes_data();
    void boxes();
};

// Ticked and enabled are separate columns because the steps change them independently: a box can
// be enabled without a tick.
void TestRecipeSelection::boxes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("numberBox");
    QTest::addColumn<bool>("clearAll");

    QTest::newRow("new dialog") << ""
                                << ""
                                << "1-99" << false << false;
    // The number takes effect although no option has been clicked yet.
    QTest::newRow("start-up puts 99") << "text:99"
                                      << "1-99"
                                      << "1-99" << false << false;
    // With up-to chosen, a number sets both the ticks and the enabled boxes.
    QTest::newRow("typing 1") << "text:99 upto text:1"
                              << "1"
                              << "1" << true << false;
    QTest::newRow("typing 12") << "text:99 upto text:1 text:12"
                               << "1-12"
                               << "1-12" << true << false;
    // The texts follow the keystrokes 1, 10, 100. 100 is beyond the last box, so the result for 10
    // stays.
    QTest::newRow("typing 100 keeps 10") << "upto text:1 text:10 text:100"
                                         << "1-10"
                                         << "1-10" << true << false;
    QTest::newRow("clicking up-to with 100") << "text:7 text:100 upto"
                                             << "1-7"
                                             << "1-7" << true << false;
    // Unlike 100, 0 is accepted as a number and leaves no box ticked or enabled.
    QTest::newRow("0 unchecks and disables all") << "text:99 upto text:0"
                                                 << ""
                                                 << "" << true << false;
    // 4.5 lies halfway between 4 and 5 and goes to the even 4; rounding halves up would tick 5 as
    // well.
    QTest::newRow("rounded half to even") << "upto text:4.5"
                                          << "1-4"
                                          << "1-4" << true << false;
    QTest::newRow("all keeps boxes enabled, unticking allowed") << "text:99 all untick:5"
                                                                << "1-4,6-99"
                                                                << "1-99" << false << false;
    // Switching to the selection keeps the ticks as a starting point and enables the remaining
    // boxes.
    QTest::newRow("selection after up to 5") << "upto text:5 sel"
                                             << "1-5"
                                             << "1-99" << false << true;
    QTest::newRow("clear all after that") << "upto text:5 sel clear"
                                          << ""
                                          << "1-99" << false << true;
    // Clearing removes ticks only: boxes 6 to 99 stay disabled as up-to left them.
    QTest::newRow("clear all keeps disabled boxes") << "upto text:5 clear"
                                                    << ""
                                                    << "1-5" << true << false;
    // "abc" is no number, so clicking up-to turns on the number box and leaves the rest as the
    // selection had it, including clear all.
    QTest::newRow("up to with no number keeps clear all") << "sel text:abc upto"
                                                          << ""
                                                          << "1-99" << true << true;
    QTest::newRow("all checks everything") << "upto text:3 all"
                                           << "1-99"
                                           << "1-99" << false << false;
}

void TestRecipeSelection::boxes()
{
    QFETCH(QString, script);
    QFETCH(QString, checked);
    QFETCH(QString, enabled);
    QFETCH(bool, numberBox);
    QFETCH(bool, clearAll);

    // A new selection for each row, so no ticks carry over from the row before.
    RecipeSelection s;
    play(s, script);
    QCOMPARE(ranges([&](int r) { return s.checked(r); }), checked);
    QCOMPARE(ranges([&](int r) { return s.enabled(r); }), enabled);
    QCOMPARE(s.numberBoxEnabled(), numberBox);
    QCOMPARE(s.clearAllEnabled(), clearAll);
}

QTEST_GUILESS_MAIN(TestRecipeSelection)
#include "tst_recipeselection.moc"
