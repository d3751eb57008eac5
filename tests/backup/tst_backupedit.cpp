// A backup pair edited offline: read as the backup writes it (either generation, with or
// without a header line, recipes only), refused with file, line and reason when it is not,
// values checked as a restore takes them, and saved whole with the replaced pair kept as an
// "edited" history entry; a replacement that fails or is killed half way.

#include "BackupPairFiles.h"
#include "TestFiles.h"
#include "WhyNot.h"

#include "backup/BackupEditSave.h"
#include "backup/BackupEdits.h"
#include "backup/BackupHistory.h"
#include "backup/RestorableValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// The time of the saves and the locale their header lines are written in.
const QDateTime SaveTime(QDate(2027, 1, 2), QTime(3, 4, 5));
// A fixed locale and time make the restamped header a constant, "1/2/27" and "3:04:05 AM", so the
// expected bytes hold whatever locale the test machine runs in.
const QLocale SaveLocale(QLocale::English, QLocale::UnitedStates);

// Each test function makes its own folder, and a data-driven one makes a new folder for each row,
// so no row sees files or history another left behind.
struct EditFolder
{
    QString path(const QString& name) const { return dir.filePath(name); }
    Result<EditableBackup> read() const { return EditableBackup::read(dir.path()); }
    // Files the folder holds beside the pair: none once a save has ended.
    QStringList leftovers() const
    {
        // Names that begin with a dot are hidden on Unix, so without QDir::Hidden the ".*.new"
        // pattern would match nothing there and the leftover checks would pass for the wrong
        // reason.
        return QDir(dir.path())
            .entryList({".*.new", JournalFileName, FolderLockFileName},
                       QDir::Files | QDir::Hidden | QDir::System);
    }

    // QTemporaryDir deletes the folder and its contents when the EditFolder goes out of scope,
    // also when a failed check returns early from the test.
    QTemporaryDir dir;
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot named before the suffix, which then runs once per row.
class TestBackupEdit : public QObject
{
    Q_OBJECT
private slots:
    void readsPairs_data();
    void readsPairs();
    void refusesFilesTheBackupDoesNotWrite_data();
    void refusesFilesTheBackupDoesNotWrite();
    void refusesFolderWithoutBackup();
    void valuesARestoreTakes_data();
    void valuesARestoreTakes();
    void refusesEditsItCannotMake_data();
    void refusesEditsItCannotMake();
    void savesWholeAndKeepsTheEditedPair_data();
    void savesWholeAndKeepsTheEditedPair();
    void headerOfAnotherShapeKeepsTheRestoreTest();
    void failedReplacementKeepsTheEarlierPair();
    void killedSaveIsFinishedAsEdited();
    void saveAsksWhenThePairWasReplaced();
    void saveRefusedWhileAnotherProgramHoldsTheFolder();
};

void TestBackupEdit::readsPairs_data()
{
    QTest::addColumn<QByteArray>("recipes");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("recipeNames");
    QTest::addColumn<int>("systemNames");
    // Counted on the last recipe line because a line may hold fewer values than the label line
    // names: recipe 7 of the current pair has 20 values under 25 names.
    QTest::addColumn<int>("lastRecipeValues");
    QTest::addColumn<int>("systemValues");

    using namespace pair;
    QTest::newRow("current pair") << currentRecipes() << currentSystem() << false
                                  << QList<int>{1, 5, 7} << 25 << 46 << 20 << 46;
    QTest::newRow("earlier pair") << earlierRecipes() << earlierSystem() << true << QList<int>{2, 4}
                                  << 24 << 45 << 24 << 45;
    // With no header line the label line comes first, and the file must still be told for the
    // earlier generation: 24 recipe names and 45 system names against 25 and 46.
    QTest::newRow("earlier, no header lines") << EarlierRecipeLabels + Marker + EarlierRecipeValues
                                              << EarlierSystemLabels + Marker + EarlierSystemValues
                                              << true << QList<int>{2, 4} << 24 << 45 << 24 << 45;
    // An empty array stands for a file that is not written, so hasSystem() must be false and the
    // two system counts go unchecked.
    QTest::newRow("recipes only") << currentRecipes() << QByteArray() << false
                                  << QList<int>{1, 5, 7} << 25 << 0 << 20 << 0;
    // The value line is a bare CR LF. It counts as a system file with 46 names and no values, not
    // as a missing or damaged one.
    QTest::newRow("system stopped at its first parameter")
        << currentRecipes() << CurrentHeader + CurrentSystemLabels + Marker + "\r\n"
        << false << QList<int>{1, 5, 7} << 25 << 46 << 20 << 0;
}

// Checks the parsed view first, then the way back to bytes: what was read has to come out of
// bytesToSave() unaltered apart from the header line.
void TestBackupEdit::readsPairs()
{
    QFETCH(QByteArray, recipes);
    QFETCH(QByteArray, system);
    QFETCH(bool, earlier);
    QFETCH(QList<int>, numbers);
    QFETCH(int, recipeNames);
    QFETCH(int, systemNames);
    QFETCH(int, lastRecipeValues);
    QFETCH(int, systemValues);
    EditFolder f;
    pair::writePair(f.dir.path(), recipes, system);

    const Result<EditableBackup> read = f.read();
    QVERIFY2(read, qPrintable(whyNot(read)));
    // A reference into the result, which must hold a value here; QVERIFY2 has already left the
    // function if the read failed.
    const EditableBackup& backup = *read;
    QCOMPARE(backup.hasSystem(), !system.isEmpty());
    QCOMPARE(backup.recipes(), numbers);
    QCOMPARE(backup.recipeHead().names.size(), recipeNames);
    QCOMPARE(backup.recipeHead().names.first(), "First Mix Time");
    QCOMPARE(backup.recipeHead().earlierFormat, earlier);
    // The comparison of recipes() above returns on a mismatch, so the last expected number is
    // known to be held before its line is dereferenced.
    QCOMPARE(backup.recipeLine(numbers.last())->values.size(), lastRecipeValues);
    if (backup.hasSystem()) {
        QCOMPARE(backup.systemHead().names.size(), systemNames);
        QCOMPARE(backup.systemHead().names.at(3), "Password");
        QCOMPARE(backup.systemLine().values.size(), systemValues);
    }
    QVERIFY(!backup.changed());
    // Unchanged, a save writes every line but the header byte for byte.
    for (const QString& name : backup.fileNames()) {
        const QByteArray asRead = readFile(f.path(name));
        const QByteArray saved = backup.bytesToSave(name, SaveTime, SaveLocale);
        // A file without a header opens with its label line, which starts with "Recipe No." in the
        // recipes and "Water" in the system file. Anything else on the first line is taken as a
        // header.
        const bool hasHeader = !asRead.startsWith("Recipe No.") && !asRead.startsWith("Water");
        if (hasHeader) {
            // Both sides are cut at their first CR LF, which drops the header line. The saved one
            // carries SaveTime and so differs from the one read, while the rest must match to the
            // byte.
            QCOMPARE(saved.mid(saved.indexOf("\r\n")), asRead.mid(asRead.indexOf("\r\n")));
        } else {
            QCOMPARE(saved, asRead); // nothing to restamp
        }
    }
}

void TestBackupEdit::refusesFilesTheBackupDoesNotWrite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    using namespace pair;
    const QByteArray head = CurrentHeader + CurrentRecipeLabels + Marker;
    const QByteArray systemHead = CurrentHeader + CurrentSystemLabels + Marker;
    QTest::newRow("empty") << "Recipes.ZC5" << QByteArray() << "Recipes.ZC5: the file is empty";
    QTest::newRow("last line without its CR LF")
        << "Recipes.ZC5" << currentRecipes().chopped(2)
        << "Recipes.ZC5, line 6: the line does not end in CR LF";
    QTest::newRow("lines ended by LF alone")
        << "Recipes.ZC5" << QByteArray(currentRecipes()).replace("\r\n", "\n")
        << "Recipes.ZC5, line 1: the line does not end in CR LF";
    QTest::newRow("a lone LF in a value line")
        << "Recipes.ZC5" << head + "1\t5\n\t6\r\n"
        << "Recipes.ZC5, line 4: a CR or LF stands inside the line";
    QTest::newRow("no marker line") << "Recipes.ZC5" << CurrentHeader + CurrentRecipeLabels
                                    << "Recipes.ZC5: it has no line \"@\"";
    QTest::newRow("no label line") << "Recipes.ZC5" << Marker + CurrentRecipe1
                                   << "Recipes.ZC5: it has no label line before its \"@\"";
    // The header line is there twice and the label line once, which makes the 3 lines of the
    // message.
    QTest::newRow("two header lines")
        << "Recipes.ZC5" << CurrentHeader + head
        << "Recipes.ZC5: 3 lines stand before its \"@\"; a backup writes a header line and a "
           "label line";
    QTest::newRow("an @ in the header line")
        << "Recipes.ZC5"
        << "Zelto-Control V 5.10 @\r\n" + CurrentRecipeLabels + Marker
        << "Recipes.ZC5, line 1: an \"@\" stands before the marker line";
    // chopped(3) takes off the last TAB together with CR LF, and CR LF is then put back, so the
    // missing TAB is the one fault in the line.
    QTest::newRow("label line without its last TAB")
        << "Recipes.ZC5"
        << CurrentHeader + CurrentRecipeLabels.chopped(3) + "\r\n" + Marker + CurrentRecipe1
        << "Recipes.ZC5, line 2: the label line does not end in TAB";
    QTest::newRow("label line without Recipe No.")
        << "Recipes.ZC5" << CurrentHeader + CurrentSystemLabels + Marker
        << "Recipes.ZC5, line 2: the label line does not begin with \"Recipe No.\"";
    // chopped(2) opens the label line before its CR LF and a further name is added, giving 46 + 1
    // = 47.
    QTest::newRow("more names than the unit has")
        << "System.ZC5" << CurrentHeader + CurrentSystemLabels.chopped(2) + "Extra\t\r\n" + Marker
        << "System.ZC5, line 2: the label line names 47 values, not 1 to 46";
    QTest::newRow("recipe number with a leading zero")
        << "Recipes.ZC5" << head + "05\t10\t20\r\n"
        << "Recipes.ZC5, line 4: \"05\" is no recipe number from 1 to 99";
    QTest::newRow("recipe 100") << "Recipes.ZC5" << head + "100\t10\r\n"
                                << "Recipes.ZC5, line 4: \"100\" is no recipe number from 1 to 99";
    // The extra CR LF makes a seventh, empty line. It is read as a value line whose recipe number
    // is "", not skipped as trailing blank space.
    QTest::newRow("blank line at the end")
        << "Recipes.ZC5" << currentRecipes() + "\r\n"
        << "Recipes.ZC5, line 7: \"\" is no recipe number from 1 to 99";
    QTest::newRow("a recipe twice") << "Recipes.ZC5" << head + CurrentRecipe5 + CurrentRecipe5
                                    << "Recipes.ZC5, line 5: recipe 5 stands a second time";
    // The earlier label line names 24 values while recipe 5 of the current pair brings 25, so
    // mixing the two generations shows up as one value too many.
    QTest::newRow("more values than names")
        << "Recipes.ZC5" << EarlierHeader + EarlierRecipeLabels + Marker + CurrentRecipe5
        << "Recipes.ZC5, line 4: recipe 5 has 25 values; the label line names 24";
    // System value lines close with a TAB before CR LF, whereas recipe lines end straight after
    // their last value; a reader must not treat the two alike.
    QTest::newRow("system value line without its last TAB")
        << "System.ZC5" << systemHead + "1\t2\r\n"
        << "System.ZC5, line 4: the value line does not end in TAB";
    QTest::newRow("a second system value line") << "System.ZC5" << systemHead + "1\t\r\n2\t\r\n"
                                                << "System.ZC5, line 5: a second value line";
}

// The bytes go into the file the row names and the other file is sound, so the file name in the
// message also proves which one was refused.
void TestBackupEdit::refusesFilesTheBackupDoesNotWrite()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    EditFolder f;
    // The other file of the pair is sound.
    const bool recipes = file == "Recipes.ZC5";
    pair::writePair(f.dir.path(), recipes ? bytes : pair::currentRecipes(),
                    recipes ? pair::currentSystem() : bytes);
    // writePair() takes an empty array to mean that the file is left out, so the row for an empty
    // file has to create it here. Otherwise the folder would simply hold no Recipes.ZC5.
    if (bytes.isEmpty()) {
        writeFile(f.path(file), bytes);
    }
    const Result<EditableBackup> read = f.read();
    QVERIFY(!read);
    // The kind is checked beside the text because callers can act on it without parsing the
    // message.
    QCOMPARE(read.kind(), FailureKind::BadFile);
    QCOMPARE(read.text(), message);
}

// Covers refusals that concern the folder or the file as a whole, so the messages give a native
// path and no line number.
void TestBackupEdit::refusesFolderWithoutBackup()
{
    EditFolder f;
    Result<EditableBackup> read = f.read();
    QVERIFY(!read);
    QCOMPARE(read.text(),
             QDir::toNativeSeparators(f.dir.path()) + " holds neither Recipes.ZC5 nor System.ZC5");

    // No backup comes near a megabyte; a larger file is not read whole.
    writeFile(f.path("Recipes.ZC5"), pair::currentRecipes() + QByteArray(1024 * 1024, '9'));
    // The 1048576 digits come on top of a sound file, which puts it past the limit. They also lack
    // a CR LF, so getting the size message and not the line-ending one shows that size is checked
    // first.
    read = f.read();
    QVERIFY(!read);
    QCOMPARE(read.text(), QDir::toNativeSeparators(f.path("Recipes.ZC5")) +
                              " is larger than 1048576 bytes, which no backup is");
}

void TestBackupEdit::valuesARestoreTakes_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("system");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("typed");
    // One column serves both outcomes: the bytes the backup would hold for a value that is taken,
    // or the reason text for one that is not.
    QTest::addColumn<QString>("held"); // or the reason it is refused

    // Two reasons are kept apart: this one is for text that is not a whole number in the signed
    // 32-bit range, the next for a number whose conversion gives no such whole number.
    const QString notWhole = "is no whole number from -2147483648 to 2147483647";
    const QString notConverted = "does not convert to a whole number from -2147483648 to "
                                 "2147483647 for the current unit";
    QTest::newRow("whole number") << false << false << 7 << "62"
                                  << "62";
    // What is held is the plain form of the number, so blanks, the plus sign and the leading zero
    // of " +062 " are gone and "62" remains.
    QTest::newRow("blanks, sign and zeros") << false << false << 7 << " +062 "
                                            << "62";
    QTest::newRow("lowest") << false << true << 101 << "-2147483648"
                            << "-2147483648";
    // One above 2147483647, to catch a check that would wrap round or be off by one.
    QTest::newRow("past the highest") << false << true << 101 << "2147483648" << notWhole;
    QTest::newRow("decimal") << false << false << 7 << "62.5" << notWhole;
    QTest::newRow("text") << false << false << 7 << "sixty" << notWhole;
    QTest::newRow("nothing") << false << false << 7 << "" << notWhole;
    QTest::newRow("exponent") << false << false << 7 << "1e3" << notWhole;
    // Together with the next row this shows that the generation decides: "1.5" for system
    // parameter 102 is refused in a current backup and taken in an earlier one.
    QTest::newRow("current meter flow") << false << true << 102 << "1.5" << notWhole;
    QTest::newRow("earlier meter flow") << true << true << 102 << "1.5"
                                        << "1.5";
    QTest::newRow("earlier meter flow, whole") << true << true << 102 << "1500.0"
                                               << "1500";
    // Counted in thousandths, 1.2345 is 1234.5, which is not whole, so the value is refused
    // although it is a proper number.
    QTest::newRow("earlier meter flow past a thousandth")
        << true << true << 102 << "1.2345" << notConverted;
    // The typed number itself is in range, but in thousandths it becomes 3000000000, past
    // 2147483647. The range has to be checked after converting.
    QTest::newRow("earlier meter flow too large")
        << true << true << 102 << "3000000" << notConverted;
    QTest::newRow("earlier system gain") << true << true << 118 << "2.5"
                                         << "2.5";
    QTest::newRow("earlier system offset") << true << true << 117 << "-0.5"
                                           << "-0.5";
    QTest::newRow("earlier recipe gain") << true << false << 20 << "250"
                                         << "250";
    // Zero parses as a number, so the refusal gives the conversion as its reason; the next row
    // shows that a gain merely close to zero fails in the same way.
    QTest::newRow("earlier recipe gain 0") << true << false << 20 << "0" << notConverted;
    QTest::newRow("earlier recipe gain too small")
        << true << false << 20 << "0.0000001" << notConverted;
    QTest::newRow("earlier recipe offset") << true << false << 19 << "-.5"
                                           << "-0.5";
    // Decimals are allowed for this parameter, so the reason reads "is no number" and says nothing
    // of whole numbers.
    QTest::newRow("earlier recipe offset, text") << true << false << 19 << "x"
                                                 << "is no number";
    // Being in an earlier backup is not enough to allow decimals: parameter 7 is not among the
    // converted ones and keeps the whole number rule.
    QTest::newRow("earlier, not converted") << true << false << 7 << "1.5" << notWhole;
}

void TestBackupEdit::valuesARestoreTakes()
{
    QFETCH(bool, earlier);
    QFETCH(bool, system);
    QFETCH(int, parameter);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    // The braces take system, parameter, earlier in that order, which is not the order of the
    // columns; the two bools would swap without a compiler error.
    const Result<QByteArray> value = restorableValue(typed, {system, parameter, earlier});
    // Value and reason go through the same comparison, so a value taken by mistake fails too: its
    // digits cannot equal the expected reason text.
    QCOMPARE(value ? QString::fromLatin1(*value) : value.text(), held);
    if (!value) {
        QCOMPARE(value.kind(), FailureKind::Usage);
    }
}

// An edit is written as a command word, the recipe number or numbers where it needs them, and
// name=value. The pair it meets holds recipes 1, 5 and 7.
void TestBackupEdit::refusesEditsItCannotMake_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("message");

    QTest::newRow("recipe not held") << "set 3 Moisture target=1"
                                     << "Recipes.ZC5 holds no recipe 3";
    QTest::newRow("recipe 0") << "set 0 Moisture target=1"
                              << "recipe 0 is not from 1 to 99";
    // "Moisture" is the beginning of "Moisture target", which is held. A name must match in full,
    // so a shortened one cannot change the wrong value.
    QTest::newRow("name not held") << "set 5 Moisture=1"
                                   << "Recipes.ZC5 has no value named \"Moisture\"";
    // A value can also be named by its parameter number: 9 is looked up as a parameter and not
    // found, while 7 in a later row leads to "Moisture target".
    QTest::newRow("number not held") << "set 5 9=1"
                                     << "Recipes.ZC5 holds no parameter 9";
    // The label line names this value, but the line of recipe 7 stops after 20. The edit is
    // refused, not answered by filling up the line.
    QTest::newRow("cell past the end")
        << "set 7 Calibration Type=1"
        << "recipe 7 Calibration Type: past the end of its line, which holds 20 values";
    QTest::newRow("value") << "set 5 7=6.2"
                           << "recipe 5 Moisture target: \"6.2\" is no whole number from "
                              "-2147483648 to 2147483647";
    // Other refusals quote what was typed. For the password the message says "the value typed"
    // instead, so that it does not end up on a screen or in a log.
    QTest::newRow("password, not shown")
        << "system Password=12a"
        << "system Password: the value typed is no whole number from -2147483648 to 2147483647";
    QTest::newRow("copy onto a recipe held") << "copy 1 5"
                                             << "recipe 5 exists already";
    QTest::newRow("copy onto recipe 100") << "copy 1 100"
                                          << "recipe 100 is not from 1 to 99";
    QTest::newRow("copy from a recipe not held") << "copy 2 3"
                                                 << "Recipes.ZC5 holds no recipe 2";
    QTest::newRow("delete a recipe not held") << "delete 2"
                                              << "Recipes.ZC5 holds no recipe 2";
}

// Turns the edit text into the matching call. Whatever the command, a refusal must be of kind
// Usage and leave the backup unchanged.
void TestBackupEdit::refusesEditsItCannotMake()
{
    QFETCH(QString, edit);
    QFETCH(QString, message);
    EditFolder f;
    pair::writePair(f.dir.path(), pair::currentRecipes(), pair::currentSystem());
    Result<EditableBackup> read = f.read();
    QVERIFY2(read, qPrintable(whyNot(read)));
    EditableBackup& backup = read.value();

    const QStringList words = edit.split(' ');
    // Value names contain blanks, so the split words are joined again. "set 5 Moisture=1" gives
    // words set, 5, Moisture=1, and named(2) yields name "Moisture" and value "1"; with "Moisture
    // target=1" the two last words come together first.
    const auto named = [&](qsizetype from) {
        const QString assignment = words.mid(from).join(' ');
        return QList<NamedValue>{{assignment.section('=', 0, 0), assignment.section('=', 1)}};
    };
    // Starts out as a success, so a branch that failed to record its outcome would be caught by
    // QVERIFY(!done) below.
    Result<void> done;
    if (words[0] == "set") {
        const Result<QStringList> set = setRecipeValues(backup, words[1].toInt(), named(2));
        // The setters return a list on success and the other edits return nothing. Only the
        // failure matters here, so it is carried over into one common type.
        done = set ? Result<void>() : set.failure();
    } else if (words[0] == "system") {
        const Result<QStringList> set = setSystemValues(backup, named(1));
        done = set ? Result<void>() : set.failure();
    } else if (words[0] == "copy") {
        done = backup.copyRecipe(words[1].toInt(), words[2].toInt(), false);
    } else {
        done = backup.deleteRecipe(words[1].toInt());
    }
    QVERIFY(!done);
    QCOMPARE(done.kind(), FailureKind::Usage);
    QCOMPARE(done.text(), message);
    // A refused edit must not mark the backup as changed.
    QVERIFY(!backup.changed());
}

void TestBackupEdit::savesWholeAndKeepsTheEditedPair_data()
{
    QTest::addColumn<QByteArray>("recipes");
    QTest::addColumn<QByteArray>("system");
    // The recipe that is edited and then copied to 3. It is 5 in one row and 2 in the other, so
    // the copy lands once before and once after its source.
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("savedRecipes");
    QTest::addColumn<QByteArray>("savedSystem");

    using namespace pair;
    // The source recipe's moisture target set to 62 and the recipe copied to 3: the header
    // lines take the time of the save, every other line stands as it was.
    const QByteArray saveHeader = "Zelto-Control V 5.10        1/2/27        3:04:05 AM\r\n";
    // Recipe 3 is expected between 1 and 5, in order of number and not at the end. The fourth
    // value is 62 in both lines because the copy is made after the edit.
    QTest::newRow("current pair")
        << currentRecipes() << currentSystem() << 5
        << saveHeader + CurrentRecipeLabels + Marker + CurrentRecipe1 +
               "3\t10\t20\t30\t62\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50\t0\t999\t0\t12\t3"
               "\t40\t1\t300\t20\t2\t1\r\n"
               "5\t10\t20\t30\t62\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50\t0\t999\t0\t12\t3"
               "\t40\t1\t300\t20\t2\t1\r\n" +
               CurrentRecipe7
        << saveHeader + CurrentSystemLabels + Marker + CurrentSystemValues;
    // Files without header lines are written without them.
    QTest::newRow("earlier recipes only, no header line")
        << EarlierRecipeLabels + Marker + EarlierRecipeValues << QByteArray() << 2
        << EarlierRecipeLabels + Marker +
               "2\t10\t20\t30\t62\t80\t90\t5\t6\t100\t50\t250\t1\t500\t50\t0\t999\t0\t12\t3\t40"
               "\t1\t300\t20\t2\r\n"
               "3\t10\t20\t30\t62\t80\t90\t5\t6\t100\t50\t250\t1\t500\t50\t0\t999\t0\t12\t3\t40"
               "\t1\t300\t20\t2\r\n" +
               EarlierRecipe4
        << QByteArray();
}

// Follows one save from the edit to the folder: new bytes in the pair, the bytes from before in a
// single history entry, and no working files left.
void TestBackupEdit::savesWholeAndKeepsTheEditedPair()
{
    QFETCH(QByteArray, recipes);
    QFETCH(QByteArray, system);
    QFETCH(int, source);
    QFETCH(QByteArray, savedRecipes);
    QFETCH(QByteArray, savedSystem);
    EditFolder f;
    pair::writePair(f.dir.path(), recipes, system);
    Result<EditableBackup> read = f.read();
    QVERIFY2(read, qPrintable(whyNot(read)));
    EditableBackup& backup = read.value();
    // The 3 is the position in the line counted from 0, not a parameter number: in 10, 20, 30, 60
    // it picks the 60, which other tests address as parameter 7. This has to come before
    // copyRecipe() for the copy to carry the 62.
    QVERIFY(backup.setRecipeValue(source, 3, "62"));
    QVERIFY(backup.copyRecipe(source, 3, false));
    QVERIFY(backup.changed());

    const Result<void> saved = writeBackupEdit(backup, f.dir.path(), SaveTime, SaveLocale, "Save");
    QVERIFY2(saved, qPrintable(whyNot(saved)));
    QCOMPARE(readFile(f.path("Recipes.ZC5")), savedRecipes);
    // Saving a backup that had recipes only must not create a System.ZC5.
    QCOMPARE(QFileInfo::exists(f.path("System.ZC5")), !system.isEmpty());
    if (!system.isEmpty()) {
        QCOMPARE(readFile(f.path("System.ZC5")), savedSystem);
    }
    const QList<HistoryEntry> entries = readHistory(f.dir.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, HistoryKind::Edited);
    // Compared with the bytes first written, so the entry must hold the pair from before the edit,
    // old header line included.
    QCOMPARE(readFile(QDir(entries[0].path).filePath("Recipes.ZC5")), recipes);
    if (!system.isEmpty()) {
        QCOMPARE(readFile(QDir(entries[0].path).filePath("System.ZC5")), system);
    }
    // The line ends on both sides make this match a complete line and also show that entry.ini is
    // written with CR LF.
    QVERIFY(readFile(QDir(entries[0].path).filePath("entry.ini")).contains("\r\nKind=edited\r\n"));
    QCOMPARE(f.leftovers(), QStringList());
}

void TestBackupEdit::headerOfAnotherShapeKeepsTheRestoreTest()
{
    // Without its time, the line cannot tell "V" (at a print zone's start) from a date: a
    // restamped line would lose it, and the restore would take the file for an earlier one.
    EditFolder f;
    // Has the date but lacks the time that the usual header carries after it.
    const QByteArray header = "Zelto-Control V 5.10        12/15/26\r\n";
    pair::writePair(f.dir.path(),
                    header + pair::CurrentRecipeLabels + pair::Marker + pair::CurrentRecipe5,
                    QByteArray());
    Result<EditableBackup> read = f.read();
    QVERIFY2(read, qPrintable(whyNot(read)));
    QVERIFY(!read->recipeHead().earlierFormat);
    QVERIFY(read.value().setRecipeValue(5, 3, "62"));
    // The header is expected back as it was read, without SaveTime. mid(1) makes a copy for
    // replace() to work on, and the TABs around 60 confine the change to a whole cell.
    QCOMPARE(read->bytesToSave("Recipes.ZC5", SaveTime, SaveLocale),
             header + pair::CurrentRecipeLabels + pair::Marker + "5" +
                 pair::CurrentRecipe5.mid(1).replace("\t60\t", "\t62\t"));
}

void TestBackupEdit::failedReplacementKeepsTheEarlierPair()
{
    EditFolder f;
    pair::writePair(f.dir.path(), pair::currentRecipes(), pair::currentSystem());
    Result<EditableBackup> read = f.read();
    QVERIFY(read);
    // The edit touches the system file alone, yet the save still moves Recipes.ZC5 aside in step
    // 4: the pair is replaced as a unit.
    QVERIFY(read.value().setSystemValue(0, "2"));

    // Step 4 moves Recipes.ZC5 into the entry, after System.ZC5.
    const Result<void> saved =
        writeBackupEdit(*read, f.dir.path(), SaveTime, SaveLocale, "Save",
                        [](int step) { return step == 4 ? StepFate::Fail : StepFate::Go; });
    // By now System.ZC5 had already been moved into the entry, so the checks below prove that a
    // finished move is taken back, not just that a failed one did nothing.
    QVERIFY(!saved);
    QCOMPARE(saved.kind(), FailureKind::DiskWrite);
    // The "Save" passed to writeBackupEdit() comes back here as the action that was cancelled.
    QCOMPARE(saved.text(), "Error replacing Recipes.ZC5 - Save cancelled");
    QCOMPARE(readFile(f.path("Recipes.ZC5")), pair::currentRecipes());
    QCOMPARE(readFile(f.path("System.ZC5")), pair::currentSystem());
    QCOMPARE(readHistory(f.dir.path()).size(), 0);
    // Looks at the disk as well as at readHistory(), so that a half-made entry folder would be
    // noticed even if the history did not list it.
    QCOMPARE(QDir(f.path(HistoryFolderName)).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(f.leftovers(), QStringList());
}

void TestBackupEdit::killedSaveIsFinishedAsEdited()
{
    EditFolder f;
    pair::writePair(f.dir.path(), pair::currentRecipes(), pair::currentSystem());
    Result<EditableBackup> read = f.read();
    QVERIFY(read);
    QVERIFY(read.value().deleteRecipe(7));
    // Taken before the save with the same time and locale, so it equals what the save prepares,
    // header line included.
    const QByteArray saved = read->bytesToSave("Recipes.ZC5", SaveTime, SaveLocale);

    // Killed once the earlier files are in the entry, before its entry.ini.
    const Result<void> stopped =
        writeBackupEdit(*read, f.dir.path(), SaveTime, SaveLocale, "Save",
                        [](int step) { return step == 5 ? StepFate::Stop : StepFate::Go; });
    QVERIFY(!stopped);
    // Unlike StepFate::Fail, which was undone on the spot, a stop leaves the folder half replaced.
    // The next action to settle the folder, here a restore, has to carry the save through to its
    // end.
    const Result<void> settled = settleBackupFolder(f.dir.path(), "Restore");
    QVERIFY2(settled, qPrintable(whyNot(settled)));
    QCOMPARE(readFile(f.path("Recipes.ZC5")), saved);
    const QList<HistoryEntry> entries = readHistory(f.dir.path());
    QCOMPARE(entries.size(), 1);
    // The stop came before entry.ini was written, so the kind must have been recorded elsewhere
    // for the finished entry to be listed as edited.
    QCOMPARE(entries[0].kind, HistoryKind::Edited);
    QCOMPARE(readFile(QDir(entries[0].path).filePath("Recipes.ZC5")), pair::currentRecipes());
}

void TestBackupEdit::saveAsksWhenThePairWasReplaced()
{
    EditFolder f;
    pair::writePair(f.dir.path(), pair::currentRecipes(), QByteArray());
    Result<EditableBackup> read = f.read();
    QVERIFY(read);
    QVERIFY(read.value().setRecipeValue(1, 0, "8"));
    // A backup replaced the pair meanwhile, adding System.ZC5.
    pair::writePair(f.dir.path(), QByteArray(), pair::currentSystem());

    int asked = 0;
    BackupEditSave save{f.dir.path(), SaveTime, SaveLocale};
    // The files the edit was based on. Recipes.ZC5 in the folder still equals these bytes, so what
    // differs is the System.ZC5 that has appeared since; an added file alone has to raise the
    // question.
    save.expected = QMap<QString, QByteArray>{{"Recipes.ZC5", read->bytesAsRead("Recipes.ZC5")}};
    // Returning false declines the replacement. The counter shows that the question was really
    // put, and put once per save.
    save.confirmReplaced = [&] {
        ++asked;
        return false;
    };
    Result<SaveEnd> end = saveBackupEdit(*read, save);
    // Declining is a regular outcome, not a failure: the result holds a value, and SaveEnd tells
    // the two endings apart.
    QVERIFY2(end, qPrintable(whyNot(end)));
    QCOMPARE(*end, SaveEnd::KeptReplaced);
    QCOMPARE(asked, 1);
    QCOMPARE(readFile(f.path("Recipes.ZC5")), pair::currentRecipes());
    QCOMPARE(readHistory(f.dir.path()).size(), 0);

    save.confirmReplaced = [&] {
        ++asked;
        return true;
    };
    end = saveBackupEdit(*read, save);
    QVERIFY2(end, qPrintable(whyNot(end)));
    QCOMPARE(*end, SaveEnd::Saved);
    QCOMPARE(asked, 2);
    // Anchored at the start of a line, so it can match recipe 1 alone: its first value is now 8
    // and the second, 21, is untouched.
    QVERIFY(readFile(f.path("Recipes.ZC5")).contains("\r\n1\t8\t21\t"));
    // The System.ZC5 the edit did not read is left as it is.
    QCOMPARE(readFile(f.path("System.ZC5")), pair::currentSystem());
    // The entry lists just the file that was replaced; System.ZC5 was neither read nor written by
    // this edit and so is not part of it.
    QCOMPARE(readHistory(f.dir.path()).first().files, QStringList{"Recipes.ZC5"});
}

void TestBackupEdit::saveRefusedWhileAnotherProgramHoldsTheFolder()
{
    EditFolder f;
    pair::writePair(f.dir.path(), pair::currentRecipes(), pair::currentSystem());
    Result<EditableBackup> read = f.read();
    QVERIFY(read);
    QVERIFY(read.value().deleteRecipe(1));
    // Declared after the folder, so it is destroyed first and gives up the lock before the folder
    // is deleted. The 0 below means to try once without waiting.
    QLockFile other(f.path(FolderLockFileName));
    QVERIFY(other.tryLock(0));

    const Result<SaveEnd> end = saveBackupEdit(*read, {f.dir.path(), SaveTime, SaveLocale});
    QVERIFY(!end);
    QCOMPARE(end.kind(), FailureKind::InUse);
    // The holder named in the message is this test program itself: QLockFile records the process
    // that took the lock, and a second lock object is refused even within the same process.
    QCOMPARE(end.text(), QStringLiteral("Error - folder in use by %1 (process %2 on %3) - "
                                        "Save cancelled")
                             .arg(QCoreApplication::applicationName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(QSysInfo::machineHostName()));
    QCOMPARE(readFile(f.path("Recipes.ZC5")), pair::currentRecipes());
}

// Creates a QCoreApplication without any GUI, so the tests run with no display; the application
// name and process id compared above come from it.
QTEST_GUILESS_MAIN(TestBackupEdit)
#include "tst_backupedit.moc"
