// zcv-sim's command line: each fault switch good and bad, and the whole line into the
// configuration or the text zcv-sim stops with.

#include "TestFiles.h"

#include "FaultSwitches.h"
#include "SimOptions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zsim;

namespace {

// Puts a program name in front of the arguments, since parseSimOptions takes the whole command
// line with the program first. The list comes by value, so the prepend changes only this copy. The
// result holds either a SimConfig to run with or a SimExit with a status and a text.
std::variant<SimConfig, SimExit> parsed(QStringList arguments)
{
    arguments.prepend(QStringLiteral("zcv-sim"));
    return parseSimOptions(arguments);
}

} // namespace

// Tests on two levels: faultSwitches, wholeNumbers and noiseEscapes call the small parsers
// directly with one text at a time, while the other tests send whole command lines through
// parsed() and look at which alternative of the variant comes back.
class TestSimOptions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once per row. The two names must therefore keep matching.
    void faultSwitches_data();
    void faultSwitches();
    void wholeNumbers_data();
    void wholeNumbers();
    void noiseEscapes();
    void configuration();
    void stateFromFileThenSetValues();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
};

// Each switch's text parsed by its own function; the row says whether it is good and, when it
// is, what it reads as, written out as "field=value" pairs.
void TestSimOptions::faultSwitches_data()
{
    // The column names and types must match the QFETCH lines in faultSwitches. The plain literals
    // in the rows are stored as QString by Qt Test's stream operator.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reads"); // empty: refused

    QTest::newRow("fail-at read busy") << "fail-at"
                                       << "R:3:19:busy"
                                       << "R 3 19 busy";
    QTest::newRow("fail-at write silent") << "fail-at"
                                          << "W:0:104:silent"
                                          << "W 0 104 silent";
    QTest::newRow("fail-at write unstored") << "fail-at"
                                            << "W:3:19:unstored"
                                            << "W 3 19 unstored";
    // The kind unstored goes with W alone: the same text that is good as W:3:19:unstored is
    // refused as a read.
    QTest::newRow("fail-at read unstored") << "fail-at"
                                           << "R:3:19:unstored"
                                           << "";
    QTest::newRow("fail-at other op") << "fail-at"
                                      << "X:3:19:busy"
                                      << "";
    QTest::newRow("fail-at other kind") << "fail-at"
                                        << "R:3:19:late"
                                        << "";
    QTest::newRow("fail-at recipe no number") << "fail-at"
                                              << "R:x:19:busy"
                                              << "";
    // Three parts where four are needed: operation, recipe, parameter and kind.
    QTest::newRow("fail-at too few parts") << "fail-at"
                                           << "R:3:busy"
                                           << "";

    QTest::newRow("delay-for read") << "delay-for"
                                    << "read:20"
                                    << "read 20";
    // A delay of 0 is good, and the row with -1 below shows that the range ends there.
    QTest::newRow("delay-for ident") << "delay-for"
                                     << "ident:0"
                                     << "ident 0";
    QTest::newRow("delay-for mixlog") << "delay-for"
                                      << "mixlog:5"
                                      << "mixlog 5";
    QTest::newRow("delay-for unknown kind") << "delay-for"
                                            << "flash:20"
                                            << "";
    QTest::newRow("delay-for negative") << "delay-for"
                                        << "read:-1"
                                        << "";
    QTest::newRow("delay-for no ms") << "delay-for"
                                     << "write"
                                     << "";

    QTest::newRow("set recipe value") << "set"
                                      << "3:19=-1500"
                                      << "3 19 -1500";
    QTest::newRow("set system value") << "set"
                                      << "0:104=4321"
                                      << "0 104 4321";
    // An empty value after the equals sign is good and gives an empty text. The expected text then
    // ends in the blank before the third field; as it is not empty, the row still counts as a good
    // one.
    QTest::newRow("set empty value") << "set"
                                     << "2:20="
                                     << "2 20 ";
    QTest::newRow("set no equals") << "set"
                                   << "3:19"
                                   << "";
    QTest::newRow("set no parameter") << "set"
                                      << "3=5"
                                      << "";
    // Recipe 0 means the system values, so it is the lowest number accepted and -1 is refused.
    QTest::newRow("set negative recipe") << "set"
                                         << "-1:19=5"
                                         << "";

    QTest::newRow("line pair") << "line-pair"
                               << "3:2000"
                               << "3 2000";
    QTest::newRow("line pair line 0") << "line-pair"
                                      << "0:2000"
                                      << "";
    QTest::newRow("line pair negative") << "line-pair"
                                        << "3:-2"
                                        << "";
    QTest::newRow("line pair one number") << "line-pair"
                                          << "3"
                                          << "";
    QTest::newRow("line pair words") << "line-pair"
                                     << "a:b"
                                     << "";

    // The expected text is step, record and kind, with both enums as plain numbers, so reordering
    // either enum changes these rows. For a named step the record stays 0.
    QTest::newRow("flash fault step") << "flash-fault"
                                      << "hello:silent"
                                      << "0 0 0";
    // A number in place of a step name picks the record step. In "3 3 1" the first 3 is that
    // step's enum value, the second is the record number from the text, and 1 is the kind wrong;
    // the two 3s are equal by chance.
    QTest::newRow("flash fault record") << "flash-fault"
                                        << "3:wrong"
                                        << "3 3 1";
    QTest::newRow("flash fault bad check") << "flash-fault"
                                           << "update:bad-check"
                                           << "4 0 2";
    QTest::newRow("flash fault unknown") << "flash-fault"
                                         << "boot:silent"
                                         << "";
    QTest::newRow("flash fault no kind") << "flash-fault"
                                         << "erase"
                                         << "";
}

// Picks the parser by the option column, writes the parsed fields back as one text and compares
// that with the row. A new switch needs a branch of its own here: without one ok stays false and
// the row counts as refused.
void TestSimOptions::faultSwitches()
{
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(QString, reads);

    bool ok = false;
    QString got;
    if (option == "fail-at") {
        CommandFault f;
        ok = parseCommandFault(text, &f);
        // Indexed by the enum value of the fault's kind, so the words must stand in the order of
        // the enum.
        const char* kinds[] = {"busy", "silent", "unstored"};
        got = QStringLiteral("%1 %2 %3 %4")
                  .arg(QChar(f.op))
                  .arg(f.recipe)
                  .arg(f.parameter)
                  .arg(kinds[f.kind]);
    } else if (option == "delay-for") {
        // Value-initialised, because the name is looked up below even when the parser has refused
        // the text and may not have set a kind.
        CommandKind kind{};
        qint64 ms = 0;
        ok = parseKindDelay(text, &kind, &ms);
        const QMap<CommandKind, QString> names{{CommandKind::Identify, "ident"},
                                               {CommandKind::Read, "read"},
                                               {CommandKind::Write, "write"},
                                               {CommandKind::MixLog, "mixlog"}};
        got = QStringLiteral("%1 %2").arg(names.value(kind)).arg(ms);
    } else if (option == "set") {
        StateValue v;
        ok = parseStateValue(text, &v);
        got = QStringLiteral("%1 %2 %3").arg(v.recipe).arg(v.parameter).arg(v.value);
    } else if (option == "line-pair") {
        int line = 0;
        qint64 count = 0;
        ok = parseLinePair(text, &line, &count);
        got = QStringLiteral("%1 %2").arg(line).arg(count);
    } else if (option == "flash-fault") {
        FlashFault f;
        ok = parseFlashFault(text, &f);
        got = QStringLiteral("%1 %2 %3").arg(int(f.step)).arg(f.record).arg(int(f.kind));
    }
    // An empty reads column means the parser must refuse the text. The fields are compared only
    // after a success, as their content after a refusal is not part of what is tested.
    QCOMPARE(ok, !reads.isEmpty());
    if (ok) {
        QCOMPARE(got, reads);
    }
}

void TestSimOptions::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");
    // The range given in the test is 0 to 99 with both ends included: 0 and 99 are good, -1 and
    // 100 are the nearest numbers outside.
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("the top") << "99" << true;
    QTest::newRow("past the top") << "100" << false;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("a word") << "ten" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a fraction") << "1.5" << false;
}

void TestSimOptions::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, good);
    // A start value outside 0 to 99, so that a write shows. For "100" the parser must return false
    // and leave -7 in place; for "99" it must return true and store 99.
    qint64 n = -7;
    QCOMPARE(parseWholeNumber(text, 0, 99, &n), good);
    QCOMPARE(n, good ? text.toLongLong() : -7);
}

void TestSimOptions::noiseEscapes()
{
    // The doubled backslashes are for the C++ compiler: the function gets the 12 characters
    // a\r\n\x7f\\b and must return 6 bytes, namely a, CR, LF, 0x7F, one backslash and b.
    QCOMPARE(unescaped(QStringLiteral("a\\r\\n\\x7f\\\\b")), QByteArray("a\r\n\x7f\\b"));
    QCOMPARE(unescaped(QStringLiteral("plain")), QByteArray("plain"));
}

void TestSimOptions::configuration()
{
    // One line with many options at once, to show that they do not disturb each other. --delay-for
    // stands here twice, and both delays must be kept.
    const auto result = parsed({"--earlier",
                                "--recipes",
                                "3",
                                "--ident",
                                "ZC05 V9.9",
                                "--busy",
                                "2",
                                "--delay-for",
                                "read:20",
                                "--delay-for",
                                "write:5",
                                "--fail-at",
                                "R:1:19:busy",
                                "--stall",
                                "4:1500",
                                "--cut-reply-at",
                                "2:3",
                                "--noise",
                                "\\x00",
                                "--crlf",
                                "--char-us",
                                "521",
                                "--set",
                                "2:20=999",
                                "--flash-fault",
                                "erase:wrong",
                                "--boot-ms",
                                "200",
                                "--vanish-after-ms",
                                "4000",
                                "--link",
                                "/tmp/ttyX",
                                "--mix-log-records",
                                "8",
                                "--mix-log-padded",
                                "--trace",
                                "t.txt"});
    // Checked before std::get, which would throw on the other alternative. QVERIFY leaves the test
    // at this point instead.
    QVERIFY(std::holds_alternative<SimConfig>(result));
    const SimConfig& c = std::get<SimConfig>(result);
    QCOMPARE(c.unit.state.recipes.size(), 3);
    QCOMPARE(c.unit.state.ident, QByteArray("ZC05 V9.9"));
    // Recipes count from 1 on the command line but from 0 in the list, so --set 2:20=999 lands in
    // recipes[1] under parameter 20.
    QCOMPARE(c.unit.state.recipes[1].value(20), QByteArray("999"));
    QCOMPARE(c.unit.faults.busyReplies, 2);
    QCOMPARE(c.unit.faults.kindDelayMs.value(CommandKind::Read), 20);
    QCOMPARE(c.unit.faults.kindDelayMs.value(CommandKind::Write), 5);
    QCOMPARE(c.unit.faults.at.size(), 1);
    QCOMPARE(c.unit.faults.stallLine, 4);
    QCOMPARE(c.unit.faults.stallMs, 1500);
    QCOMPARE(c.unit.faults.cutLine, 2);
    QCOMPARE(c.unit.faults.cutChars, 3);
    // The option's text is the four characters \x00, which become one zero byte. The expected
    // value is built from a count and a character, because a QByteArray made from the literal "\0"
    // would be empty.
    QCOMPARE(c.unit.faults.noise, QByteArray(1, '\0'));
    QVERIFY(c.unit.faults.crlf && !c.unit.faults.silent && !c.unit.faults.noTerminator);
    QCOMPARE(c.unit.charTimeUs, 521);
    QCOMPARE(c.unit.mixLog.size(), 8);
    // Index 6 is the seventh record. With --mix-log-padded the numbers are filled with blanks, to
    // four and three places; the plain form further down has zeros, to four and two places.
    QVERIFY2(c.unit.mixLog[6].startsWith("   7/  8 Preset\t"), c.unit.mixLog[6].constData());
    QCOMPARE(c.flash.faults.size(), 1);
    QCOMPARE(c.flash.bootMs, 200);
    QCOMPARE(c.vanishAfterMs, 4000);
    QCOMPARE(c.linkPath, QStringLiteral("/tmp/ttyX"));
    QCOMPARE(c.tracePath, QStringLiteral("t.txt"));

    // Without options: the current unit of ten recipes, 20 records, at 9600 baud.
    const SimConfig plain = std::get<SimConfig>(parsed({}));
    QCOMPARE(plain.unit.state.recipes.size(), 10);
    QCOMPARE(plain.unit.state.ident,
             UnitState::makeDefault(true, 10).ident); // the current generation's
    QCOMPARE(plain.unit.mixLog.size(), 20);
    QVERIFY2(plain.unit.mixLog[6].startsWith("0007/08 Preset\t"), plain.unit.mixLog[6].constData());
    // At ten bits a character, 9600 baud gives 10 / 9600 s = 1041.67 us, rounded to 1042.
    QCOMPARE(plain.unit.charTimeUs, 1042);
    QCOMPARE(plain.flash.bootMs, 6000);
    QVERIFY(plain.unit.faults.at.isEmpty() && plain.linkPath.isEmpty());
}

void TestSimOptions::stateFromFileThenSetValues()
{
    QTemporaryDir dir;
    const QString state = dir.filePath("unit.json");
    // Two recipes, unlike the 9 asked for with --recipes below, so the size of the list tells
    // which of the two the unit came from.
    UnitState saved = UnitState::makeDefault(true, 2);
    saved.system[104] = "4321";
    zcv::test::writeFile(state, saved.toJson());
    const QString log = dir.filePath("log.txt");
    // Both lines end in CR LF. The records must come out without the line ends, and the last line
    // end must not add an empty third record.
    zcv::test::writeFile(log, "first\r\nsecond\r\n");

    // The file's unit, not the one --recipes would make; --set goes on top of it.
    const auto result = parsed({"--recipes", "9", "--state", state, "--set", "1:19=7", "--mix-log",
                                log, "--mix-log-records", "50"});
    QVERIFY(std::holds_alternative<SimConfig>(result));
    const SimConfig& c = std::get<SimConfig>(result);
    QCOMPARE(c.statePath, state);
    QCOMPARE(c.unit.state.recipes.size(), 2);
    QCOMPARE(c.unit.state.system.value(104), QByteArray("4321"));
    QCOMPARE(c.unit.state.recipes[0].value(19), QByteArray("7"));
    // Two records, not 50: the file given with --mix-log wins over --mix-log-records.
    QCOMPARE(c.unit.mixLog, (MixLogRecords{"first", "second"}));

    // A recipe the file's unit does not have.
    const auto beyond = parsed({"--state", state, "--set", "3:19=7"});
    QVERIFY(std::holds_alternative<SimExit>(beyond));
    QCOMPARE(std::get<SimExit>(beyond).status, 2);
}

void TestSimOptions::usageErrors_data()
{
    // Status 2 goes with an option value that zcv-sim itself refuses, status 1 with an unknown
    // option, a missing value or a file that cannot be read.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("fail-at") << QStringList{"--fail-at", "R:3:19:late"} << 2
                             << "zcv-sim: --fail-at wants R|W:recipe:parameter:busy|silent or "
                                "W:recipe:parameter:unstored, not R:3:19:late\n";
    QTest::newRow("delay-for") << QStringList{"--delay-for", "flash:3"} << 2
                               << "zcv-sim: --delay-for wants ident|read|write|mixlog:ms, not "
                                  "flash:3\n";
    QTest::newRow("stall") << QStringList{"--stall", "0:5"} << 2
                           << "zcv-sim: --stall wants line:number, not 0:5\n";
    QTest::newRow("cut-reply-at") << QStringList{"--cut-reply-at", "x"} << 2
                                  << "zcv-sim: --cut-reply-at wants line:number, not x\n";
    QTest::newRow("flash-fault") << QStringList{"--flash-fault", "boot:silent"} << 2
                                 << "zcv-sim: --flash-fault wants hello|type|erase|update|record "
                                    "number:silent|wrong|bad-check, not boot:silent\n";
    QTest::newRow("set, not a recipe of the unit")
        << QStringList{"--recipes", "2", "--set", "5:19=1"} << 2
        << "zcv-sim: --set wants recipe:parameter=value for an existing recipe (0: system), not "
           "5:19=1\n";
    QTest::newRow("count") << QStringList{"--busy", "two"} << 2
                           << "zcv-sim: --busy wants a whole number of 0 or more, not two\n";
    QTest::newRow("recipes") << QStringList{"--recipes", "100"} << 2
                             << "zcv-sim: --recipes wants a whole number from 0 to 99, not 100\n";
    // This text and the next are worded as QCommandLineParser words such errors, with the unknown
    // option named without its dashes.
    QTest::newRow("unknown option")
        << QStringList{"--loud"} << 1 << "zcv-sim: Unknown option 'loud'.\n";
    QTest::newRow("missing value")
        << QStringList{"--delay"} << 1 << "zcv-sim: Missing value after '--delay'.\n";
    // The empty text marks the one row whose message is compared only up to the colon after the
    // path. A second row with an empty text would be checked against this same path.
    QTest::newRow("mix log file missing")
        << QStringList{"--mix-log", "/nonexistent/log.txt"} << 1 << "";
}

void TestSimOptions::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, text);

    const auto result = parsed(arguments);
    QVERIFY(std::holds_alternative<SimExit>(result));
    const SimExit& stop = std::get<SimExit>(result);
    QCOMPARE(stop.status, status);
    if (text.isEmpty()) {
        QVERIFY(stop.text.startsWith("zcv-sim: cannot read /nonexistent/log.txt: "));
    } else {
        QCOMPARE(stop.text, text);
    }
}

void TestSimOptions::helpAndVersion()
{
    const auto help = parsed({"--help"});
    QVERIFY(std::holds_alternative<SimExit>(help));
    QCOMPARE(std::get<SimExit>(help).status, 0);
    const QString text = std::get<SimExit>(help).text;
    // The value names are part of the search text, so "--delay <ms>" cannot be satisfied by the
    // entry for --delay-for. On a failure QVERIFY2 prints the option that was not found.
    for (const char* option : {"--version",
                               "--link <path>",
                               "--ident <text>",
                               "--earlier",
                               "--silent",
                               "--busy <n>",
                               "--busy-ident-from <n>",
                               "--no-cr",
                               "--crlf",
                               "--delay <ms>",
                               "--char-us <us>",
                               "--recipes <n>",
                               "--state <file>",
                               "--write-state <file>",
                               "--fail-at <fault>",
                               "--mix-log <file>",
                               "--mix-log-records <n>",
                               "--boot-ms <ms>",
                               "--flash-fault <fault>",
                               "--reboot-ident <text>",
                               "--vanish-after-lines <n>",
                               "--vanish-after-ms <ms>",
                               "--noise <text>",
                               "--cut-reply-at <line:chars>",
                               "--stall <line:ms>",
                               "--trace <file>",
                               "--delay-for <kind:ms>",
                               "--recovery-ms <ms>",
                               "--set <r:p=value>"}) {
        QVERIFY2(text.contains(QLatin1String(option)), option);
    }

    // Unlike --help, --version does not come back as a SimExit but as a SimConfig with
    // printVersion set.
    const auto version = parsed({"--version"});
    QVERIFY(std::holds_alternative<SimConfig>(version));
    QVERIFY(std::get<SimConfig>(version).printVersion);
}

// Creates a QCoreApplication for the run, without any GUI.
QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
