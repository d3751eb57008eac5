// zcv history as a program on folders made here: the current backup and the entries newest
// first, leftovers of a killed run put in order first, and the exit statuses.

#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// A recipe file of the unit ident holding the recipes, each with one value.
QByteArray recipeFile(const QByteArray& ident, const QList<int>& recipes)
{
    // The ident is padded to 28 characters before the time: "Zelto-Control V 5.10" has 20, so 8
    // blanks follow. The listing must show the unit without them or the time.
    QByteArray file = ident.leftJustified(28, ' ') + "12/15/26      2:03:53 PM\r\n" +
                      "Recipe No.\tFirst Mix Time\t\r\n@\r\n";
    // {1, 2, 3, 7} gives four lines, each with 10 as the first mix time; the listing shows them as
    // 1-3,7.
    for (int r : recipes) {
        file += QByteArray::number(r) + "\t10\r\n";
    }
    return file;
}

// The text of an entry.ini, with the values put in as given. Empty recipes leave a bare
// "Recipes=", which the listing shows as "-".
QByteArray entryFile(const QByteArray& kind, const QByteArray& time, const QByteArray& unit,
                     const QByteArray& recipes, const QByteArray& files)
{
    return "[Entry]\r\nKind=" + kind + "\r\nTime=" + time + "\r\nUnit=" + unit +
           "\r\nRecipes=" + recipes + "\r\nFiles=" + files + "\r\n";
}

} // namespace

class TestHistoryCommand : public QObject
{
    Q_OBJECT
private slots:
    void listsCurrentThenNewestFirst();
    void usageAndUnreadableFolders_data();
    void usageAndUnreadableFolders();
};

// The entries are written oldest first and the leftover last, so the expected order has to come
// from their times.
void TestHistoryCommand::listsCurrentThenNewestFirst()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    writeFile(folder + "/Recipes.ZC5", recipeFile("Zelto-Control V 5.10", {1, 2, 3, 7}));
    writeFile(folder + "/History/2026-01-02 10.00.00/entry.ini",
              entryFile("replaced", "2026-01-02 10:00:00", "Zelto-Control V 5.10", "1-3",
                        "System.ZC5,Recipes.ZC5"));
    writeFile(folder + "/History/2026-03-04 05.06.07/entry.ini",
              entryFile("before restore", "2026-03-04 05:06:07", "Zelto-Control V 4.21", "",
                        "System.ZC5"));
    // Left by a killed run: listed as an incomplete entry, named by its file time.
    writeFile(folder + "/.Recipes.ZC5.new", recipeFile("Zelto-Control V 5.10", {1}));
    // Later than both entries, so the killed run must come first among them, right below the
    // current backup.
    const QDateTime killed(QDate(2026, 5, 6), QTime(7, 8, 9));
    QFile left(folder + "/.Recipes.ZC5.new");
    // ReadWrite keeps the content, where WriteOnly alone would empty the file; its unit and recipe
    // 1 are needed for the listing. The file must be open for its time to be set.
    QVERIFY(left.open(QIODevice::ReadWrite));
    QVERIFY(left.setFileTime(killed, QFileDevice::FileModificationTime));
    left.close();

    const Run run = runZcv({"history", "--dir", folder});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Each column is as wide as its longest cell plus two blanks: "before restore" has 14
    // characters, so UNIT starts 16 after KIND.
    QCOMPARE(run.out,
             QStringLiteral("ENTRY                KIND            UNIT                  RECIPES\n"
                            "(current)            current         Zelto-Control V 5.10  1-3,7\n"
                            "2026-05-06 07.08.09  incomplete      Zelto-Control V 5.10  1\n"
                            "2026-03-04 05.06.07  before restore  Zelto-Control V 4.21  -\n"
                            "2026-01-02 10.00.00  replaced        Zelto-Control V 5.10  1-3\n"));
    // Listing alone has changed the folder: the leftover became an entry and its file is gone.
    QVERIFY(!QFile::exists(folder + "/.Recipes.ZC5.new"));
}

// Exit status 0 is a listing, 1 a folder that cannot be read, 2 wrong usage. The error column is
// compared for status 1 alone, so it stays empty in the other rows.
void TestHistoryCommand::usageAndUnreadableFolders_data()
{
    QTest::addColumn<QStringList>("arguments"); // "DIR" stands for a folder made here
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("an empty folder") << QStringList{"--dir", "DIR"} << 0 << "";
    QTest::newRow("a missing folder")
        << QStringList{"--dir", "DIR/gone"} << 1 << "zcv: cannot read the folder DIR/gone\n";
    QTest::newRow("a file for a folder")
        << QStringList{"--dir", "DIR/file"} << 1 << "zcv: cannot read the folder DIR/file\n";
    // The folder itself can be read here, so the message must name the History path inside it.
    QTest::newRow("a file for History") << QStringList{"--dir", "DIR/withfile"} << 1
                                        << "zcv: cannot read the folder DIR/withfile/History\n";
    QTest::newRow("no --dir") << QStringList{} << 2 << "";
    QTest::newRow("an argument too many") << QStringList{"--dir", "DIR", "more"} << 2 << "";
}

void TestHistoryCommand::usageAndUnreadableFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    QTemporaryDir dir;
    // Made for every row, whichever path it uses. The second file relies on writeFile to create
    // the folder withfile.
    writeFile(dir.filePath("file"), "not a folder");
    writeFile(dir.filePath("withfile/History"), "not a folder");
    // The match is case-sensitive, so the option --dir stays as it is while DIR and DIR/gone get
    // the real path.
    arguments.replaceInStrings("DIR", dir.path());
    const Run run = runZcv(QStringList{"history"} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        // With no rows below them the columns shrink to their titles, two blanks apart.
        QCOMPARE(run.out, QStringLiteral("ENTRY  KIND  UNIT  RECIPES\n"));
    } else if (exitCode == 1) {
        QCOMPARE(run.err, QString(error).replace("DIR", dir.path()));
        QCOMPARE(run.out, QString());
    } else {
        // Just the closing hint is compared, so the complaint before it may differ between a
        // missing --dir and an extra argument.
        QVERIFY2(run.err.endsWith("Try \"zcv history --help\".\n"), qPrintable(run.err));
    }
}

QTEST_GUILESS_MAIN(TestHistoryCommand)
#include "tst_historycommand.moc"
