// The simulator's boot loader in process: the packets it takes, its answers, the records it
// keeps, the version it reboots into, and its faults.

#include "FlashLoader.h"
#include "Unit.h"

#include <QTest>

using namespace zsim;

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals only group the
// bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Puts the low four bits in 40 to 4F, so a check character can not be mistaken for 02, 03 or 10
// and needs no escape. The mask lets a caller pass the whole check for its low half.
char nibbleChar(int v)
{
    return char(0x40 + (v & 0x0F));
}

// A host packet on the line, as the framing rules give it: FF FF, 02, 41 40 41, the data with
// 02 03 10 escaped, 03, the check in two characters, 00.
QByteArray hostPacket(const QByteArray& data, bool spoilCheck = false)
{
    // The three header characters count in the check but the FF FF and 02 before them do not, so
    // they start the buffer that the check runs over.
    QByteArray inside = hex("414041");
    for (const char c : data) {
        // The escape goes into the same buffer as the data, so the loop below counts the added 10
        // as well as the byte it protects.
        if (c == 0x02 || c == 0x03 || c == 0x10) {
            inside += '\x10';
        }
        inside += c;
    }
    // For "P?" the header gives 41^40^41 = 40, then 40^50^3F = 2F, which travels as 42 4F.
    int check = 0;
    for (const char c : inside) {
        check ^= quint8(c);
    }
    // Flips only the lowest bit, so a spoilt packet differs from the good one in its last check
    // character alone; framing and data stay intact.
    check ^= spoilCheck ? 1 : 0;
    return hex("FFFF02") + inside + '\x03' + nibbleChar(check >> 4) + nibbleChar(check) + '\0';
}

// The unit's answer with address 1 and code 1.
QByteArray unitPacket(const QByteArray& text, bool spoilCheck = false)
{
    // The text goes in without escapes, so it must hold no 02, 03 or 10. For "Hello" the check is
    // 60^42 = 22, sent as 42 42. Unlike a host packet it has no FF FF in front and no 00 behind.
    QByteArray inside = hex("614041") + text;
    int check = 0;
    for (const char c : inside) {
        check ^= quint8(c);
    }
    check ^= spoilCheck ? 1 : 0;
    return '\x02' + inside + '\x03' + nibbleChar(check >> 4) + nibbleChar(check);
}

// Pads the number to at least five digits and leaves a longer one whole: 1 gives "Pw00001," and
// 123456 gives "Pw123456,". With up to five digits the head is 8 bytes, so a full record makes a
// command of 136.
QByteArray recordCommand(int k, const QByteArray& bytes)
{
    return "Pw" + QByteArray::number(k).rightJustified(5, '0') + ',' + bytes;
}

// Everything the loader sends back for the bytes, with the delays dropped.
QByteArray answersTo(FlashLoader& loader, const QByteArray& bytes, qint64 nowMs = 0)
{
    // One call to hear can bring several answers; they are joined in order, so a test can compare
    // a whole exchange at once.
    QByteArray out;
    for (const FlashLoader::Answer& a : loader.hear(bytes, nowMs)) {
        out += a.bytes;
    }
    return out;
}

// 16 + 20 + 1 + 91 = 128 bytes, a full record. The version text stands after the filler and ends
// at the zero byte. The 02 bytes behind it each have to be escaped on the line.
const QByteArray Record0 =
    QByteArray(16, '\x55') + "Zelto-Control V 6.02" + '\0' + QByteArray(91, '\x02');
// Each byte is the escape character itself, so the record doubles in length on the line. It holds
// no version text either, which the test of the dead unit relies on.
const QByteArray Record1 = QByteArray(128, '\x10');

} // namespace

// Each test builds its own loader and hands it the time as a number, so nothing waits for real. A
// slot ending in _data fills the table for the slot of the same name.
class TestFlashLoader : public QObject
{
    Q_OBJECT
private slots:
    void helpersMatchTheWireVectors();
    void answers_data();
    void answers();
    void answerDelays();
    void keepsTheRecordsAndRebootsIntoTheirVersion();
    void byteByByteIsTheSameAsAllAtOnce();
    void faults_data();
    void faults();
    void ignoresDamagedPackets();
    void hearsNothingOnceTheUpdateStarted();
    void imageWithoutVersionNeverComesBack();
    void faultsFromTheCommandLine_data();
    void faultsFromTheCommandLine();
    void unitEntersUpgradeModeAndRebootsIntoTheImage();
};

// The other tests build their packets with these helpers, so the helpers are held against
// written-out bytes first. Otherwise an error in them could look like one in the loader.
void TestFlashLoader::helpersMatchTheWireVectors()
{
    QCOMPARE(hostPacket("P?"), hex("FFFF 02 414041 503F 03 424F 00"));
    QCOMPARE(hostPacket("Pe"), hex("FFFF 02 414041 5065 03 4745 00"));
    QCOMPARE(unitPacket("Hello"), hex("02 614041 48656C6C6F 03 4242"));
}

void TestFlashLoader::answers_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer"); // empty: no packet at all

    QTest::newRow("P?") << QByteArray("P?") << unitPacket("Hello");
    QTest::newRow("Pt?") << QByteArray("Pt?") << unitPacket("S");
    QTest::newRow("Pe") << QByteArray("Pe") << unitPacket("01");
    QTest::newRow("Pw record 0") << recordCommand(0, Record0) << unitPacket("0001, 0001");
    // The number is not limited to the five digits that the padding gives.
    QTest::newRow("Pw six-digit number")
        << recordCommand(123456, Record1) << unitPacket("0001, 0001");
    // One byte less than 128 turns the second number of the answer to 0000, which is how a record
    // is refused.
    QTest::newRow("Pw short record")
        << recordCommand(0, Record0.left(127)) << unitPacket("0001, 0000");
    // The data is a complete record, so the missing number is the only reason for the refusal.
    QTest::newRow("Pw without number") << "Pw," + Record0 << unitPacket("0001, 0000");
    QTest::newRow("Pu") << QByteArray("Pu") << QByteArray();
    // Gets no answer, but answers() still expects it among the commands heard.
    QTest::newRow("unknown command") << QByteArray("Px") << QByteArray();
}

void TestFlashLoader::answers()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);

    FlashLoader loader;
    // Compared as spaced hex so that a failure shows readable bytes.
    QCOMPARE(answersTo(loader, hostPacket(command)).toHex(' '), answer.toHex(' '));
    // The command must come back without its framing and escapes, also in the rows that get no
    // answer. Record 0 with its 02 bytes tests the unescaping.
    QCOMPARE(loader.commandsHeard(), QList<QByteArray>{command});
}

void TestFlashLoader::answerDelays()
{
    // The two delays differ, so the compares show which one each command takes: erasing has its
    // own, the other two share answerMs.
    FlashOptions options;
    options.answerMs = 3;
    options.eraseMs = 700;
    FlashLoader loader(options);
    QCOMPARE(loader.hear(hostPacket("P?"), 0).value(0).delayMs, 3);
    QCOMPARE(loader.hear(hostPacket("Pe"), 0).value(0).delayMs, 700);
    QCOMPARE(loader.hear(hostPacket(recordCommand(0, Record0)), 0).value(0).delayMs, 3);
}

void TestFlashLoader::keepsTheRecordsAndRebootsIntoTheirVersion()
{
    FlashOptions options;
    options.bootMs = 4000;
    FlashLoader loader(options);
    answersTo(loader, hostPacket("Pe"));
    // Record 1 goes first on purpose: the image must be ordered by record number and not by
    // arrival.
    answersTo(loader, hostPacket(recordCommand(1, Record1)));
    answersTo(loader, hostPacket(recordCommand(0, Record0)));
    QCOMPARE(loader.recordsStored(), 2);
    QCOMPARE(loader.image(), Record0 + Record1);
    QCOMPARE(loader.identAfterReboot(), QByteArray("Zelto-Control V 6.02"));

    QCOMPARE(loader.phase(1000), FlashLoader::Phase::Waiting);
    // The boot time counts from the moment given with "Pu": 1000 + 4000 = 5000. At 4999 the unit
    // is still booting and at exactly 5000 it runs.
    QCOMPARE(answersTo(loader, hostPacket("Pu"), 1000), QByteArray());
    QCOMPARE(loader.phase(1000), FlashLoader::Phase::Booting);
    QCOMPARE(loader.phase(4999), FlashLoader::Phase::Booting);
    QCOMPARE(loader.phase(5000), FlashLoader::Phase::Running);

    // A new erase forgets the records of an earlier attempt.
    FlashLoader again;
    answersTo(again, hostPacket(recordCommand(0, Record0)));
    answersTo(again, hostPacket("Pe"));
    QCOMPARE(again.recordsStored(), 0);
}

void TestFlashLoader::byteByByteIsTheSameAsAllAtOnce()
{
    // The two records are full of escaped bytes, so cutting the stream into single bytes also cuts
    // between an escape and the byte it protects.
    const QByteArray stream = hostPacket("P?") + hostPacket(recordCommand(0, Record0)) +
                              hostPacket(recordCommand(1, Record1));
    FlashLoader bulk;
    FlashLoader dribble;
    const QByteArray bulkAnswers = answersTo(bulk, stream);
    QByteArray dribbleAnswers;
    // The loader has to carry its place in a packet from one call to the next, since no call here
    // brings more than one byte.
    for (const char c : stream) {
        dribbleAnswers += answersTo(dribble, QByteArray(1, c));
    }
    // The bulk answers are pinned to known packets, because two loaders that were wrong in the
    // same way would still agree with each other.
    QCOMPARE(bulkAnswers,
             unitPacket("Hello") + unitPacket("0001, 0001") + unitPacket("0001, 0001"));
    QCOMPARE(dribbleAnswers, bulkAnswers);
    QCOMPARE(dribble.image(), bulk.image());
    QCOMPARE(bulk.image(), Record0 + Record1);
}

void TestFlashLoader::faults_data()
{
    // Step and kind travel as int and are cast back to their enums in faults(). The record number
    // is 0 in the rows whose step is not Record.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("no Hello") << int(FlashFault::Hello) << 0 << int(FlashFault::Silent)
                              << QByteArray("P?") << QByteArray();
    QTest::newRow("another word than Hello")
        << int(FlashFault::Hello) << 0 << int(FlashFault::Wrong) << QByteArray("P?")
        << unitPacket("Busy");
    QTest::newRow("another flash type") << int(FlashFault::Type) << 0 << int(FlashFault::Wrong)
                                        << QByteArray("Pt?") << unitPacket("F");
    QTest::newRow("erase refused") << int(FlashFault::Erase) << 0 << int(FlashFault::Wrong)
                                   << QByteArray("Pe") << unitPacket("00");
    // A refusal by fault reads the same as the one for a short record, though this record is
    // complete.
    QTest::newRow("record 1 refused") << int(FlashFault::Record) << 1 << int(FlashFault::Wrong)
                                      << recordCommand(1, Record1) << unitPacket("0001, 0000");
    // The fault names record 1, so record 0 must still be accepted.
    QTest::newRow("record 1 fault leaves record 0 alone")
        << int(FlashFault::Record) << 1 << int(FlashFault::Wrong) << recordCommand(0, Record0)
        << unitPacket("0001, 0001");
    // The text still says the record was accepted; only the check is wrong.
    QTest::newRow("record 1 with a bad check")
        << int(FlashFault::Record) << 1 << int(FlashFault::BadCheck) << recordCommand(1, Record1)
        << unitPacket("0001, 0001", true);
    QTest::newRow("Hello with a bad check")
        << int(FlashFault::Hello) << 0 << int(FlashFault::BadCheck) << QByteArray("P?")
        << unitPacket("Hello", true);
    // Without a fault "Pu" is answered by silence, so here the mere presence of a packet is the
    // fault.
    QTest::newRow("a packet after Pu") << int(FlashFault::Update) << 0 << int(FlashFault::Wrong)
                                       << QByteArray("Pu") << unitPacket("01");
    QTest::newRow("a damaged packet after Pu")
        << int(FlashFault::Update) << 0 << int(FlashFault::BadCheck) << QByteArray("Pu")
        << unitPacket("01", true);
}

void TestFlashLoader::faults()
{
    QFETCH(int, step);
    QFETCH(int, record);
    QFETCH(int, kind);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);

    FlashOptions options;
    // The fields go in the order step, record, kind.
    options.faults.append({FlashFault::Step(step), record, FlashFault::Kind(kind)});
    FlashLoader loader(options);
    QCOMPARE(answersTo(loader, hostPacket(command)).toHex(' '), answer.toHex(' '));
}

void TestFlashLoader::ignoresDamagedPackets()
{
    FlashLoader loader;
    // A packet with a wrong check is counted but neither answered nor listed as a command.
    QCOMPARE(answersTo(loader, hostPacket("P?", true)), QByteArray());
    QCOMPARE(loader.badPacketsHeard(), 1);
    QVERIFY(loader.commandsHeard().isEmpty());
    // A line command at 9600 baud is no packet either.
    QCOMPARE(answersTo(loader, "*3\r"), QByteArray());
    // The loader must find the next start again after both the damaged packet and the stray bytes.
    QCOMPARE(answersTo(loader, hostPacket("P?")), unitPacket("Hello"));
}

void TestFlashLoader::hearsNothingOnceTheUpdateStarted()
{
    FlashLoader loader;
    answersTo(loader, hostPacket(recordCommand(0, Record0)));
    // Both packets arrive in one call, so the loader has to stop listening in the middle of the
    // bytes it was given.
    QCOMPARE(answersTo(loader, hostPacket("Pu") + hostPacket("P?")), QByteArray());
    // The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(loader.commandsHeard(), (QList<QByteArray>{recordCommand(0, Record0), "Pu"}));
}

void TestFlashLoader::imageWithoutVersionNeverComesBack()
{
    FlashOptions options;
    options.bootMs = 100;
    FlashLoader loader(options);
    // Record 1's bytes are stored as record 0, so there is an image but no version in it.
    answersTo(loader, hostPacket(recordCommand(0, Record1)));
    answersTo(loader, hostPacket("Pu"), 0);
    QCOMPARE(loader.phase(50), FlashLoader::Phase::Booting);
    // The boot time passes as usual and only its end differs: at 100 ms the unit is dead instead
    // of running.
    QCOMPARE(loader.phase(100), FlashLoader::Phase::Dead);

    // Unless it is told what to say: another version after the reboot.
    options.rebootIdent = "Zelto-Control V 5.10";
    FlashLoader other(options);
    answersTo(other, hostPacket(recordCommand(0, Record0)));
    answersTo(other, hostPacket("Pu"), 0);
    QCOMPARE(other.phase(100), FlashLoader::Phase::Running);
    QCOMPARE(other.identAfterReboot(), QByteArray("Zelto-Control V 5.10"));
}

void TestFlashLoader::faultsFromTheCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("kind");

    QTest::newRow("hello:silent") << "hello:silent" << true << int(FlashFault::Hello) << 0
                                  << int(FlashFault::Silent);
    QTest::newRow("type:wrong") << "type:wrong" << true << int(FlashFault::Type) << 0
                                << int(FlashFault::Wrong);
    QTest::newRow("erase:wrong") << "erase:wrong" << true << int(FlashFault::Erase) << 0
                                 << int(FlashFault::Wrong);
    // A number in place of a step name selects the Record step with that record.
    QTest::newRow("3:bad-check") << "3:bad-check" << true << int(FlashFault::Record) << 3
                                 << int(FlashFault::BadCheck);
    QTest::newRow("update:wrong") << "update:wrong" << true << int(FlashFault::Update) << 0
                                  << int(FlashFault::Wrong);
    // The zeros in the invalid rows are placeholders; the test does not look at them.
    QTest::newRow("unknown step") << "write:wrong" << false << 0 << 0 << 0;
    QTest::newRow("unknown kind") << "erase:late" << false << 0 << 0 << 0;
    QTest::newRow("negative record") << "-1:wrong" << false << 0 << 0 << 0;
    QTest::newRow("no kind") << "erase" << false << 0 << 0 << 0;
}

void TestFlashLoader::faultsFromTheCommandLine()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, step);
    QFETCH(int, record);
    QFETCH(int, kind);

    FlashFault fault;
    QCOMPARE(parseFlashFault(text, &fault), valid);
    // After a refused text the fields are not compared, so nothing is laid down about what they
    // then hold.
    if (valid) {
        QCOMPARE(int(fault.step), step);
        QCOMPARE(fault.record, record);
        QCOMPARE(int(fault.kind), kind);
    }
}

void TestFlashLoader::unitEntersUpgradeModeAndRebootsIntoTheImage()
{
    // The clock lambda refers to this variable, so assigning to it moves the unit's time. It is
    // declared before the unit and so outlives it.
    qint64 now = 0;
    Unit unit;
    unit.setClock([&] { return now; });
    // Set while the unit has no loader yet, ahead of the packet that brings one into being.
    unit.flashOptions().bootMs = 3000;
    const auto answers = [&](const QByteArray& bytes) {
        QByteArray out;
        for (const Emission& e : unit.hear(bytes)) {
            out += e.bytes;
        }
        return out;
    };

    QCOMPARE(answers("*3\r"), QByteArray(CurrentIdent) + '\r');
    QVERIFY(!unit.flashLoader());
    // The FF FF and the start byte of the first packet switch the unit into upgrade mode.
    QCOMPARE(answers(hostPacket("P?")), unitPacket("Hello"));
    QVERIFY(unit.flashLoader());
    QCOMPARE(answers("*3\r"), QByteArray()); // no line commands in upgrade mode
    answers(hostPacket("Pe") + hostPacket(recordCommand(0, Record0)));
    // "Pu" at 1000 plus 3000 of boot time puts the restart at 4000, hence the two probes at 3999
    // and 4000.
    now = 1000;
    QCOMPARE(answers(hostPacket("Pu")), QByteArray());

    now = 3999; // still booting
    QCOMPARE(answers("*3\r"), QByteArray());
    now = 4000;
    QCOMPARE(answers("*3\r"), QByteArray("Zelto-Control V 6.02\r"));
    QCOMPARE(unit.state().ident, QByteArray("Zelto-Control V 6.02"));
    // With the loader gone the unit takes line commands again.
    QVERIFY(!unit.flashLoader());
    // "*3" was sent four times; the one in upgrade mode and the one during the boot must not be
    // listed.
    QCOMPARE(unit.linesHeard(), (QList<QByteArray>{"*3", "*3"}));
}

QTEST_GUILESS_MAIN(TestFlashLoader)
#include "tst_flashloader.moc"
