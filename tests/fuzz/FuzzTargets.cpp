/*
 * Feeds arbitrary bytes to the file parsers, line protocols and restore jobs, and aborts as soon
 * as a promised property fails. Several targets spend the first byte of the input on a choice such
 * as framing or delay, so one byte string sets both mode and content. Targets that need files
 * write them into one shared folder, and those that need a line or a unit build a new bench. Where
 * two routes must agree, both run and are compared: whole against piecewise reception, paced
 * against fast exchange, a saved backup against its rereading. The table at the end is how a
 * target is found by name.
 */
#include "FuzzTargets.h"

#include "SimPeer.h"
#include "TestBench.h"

#include "app/IniFile.h"
#include "backup/BackupFiles.h"
#include "backup/EditableBackup.h"
#include "backup/RestoreRuns.h"
#include "link/DeviceServerProtocol.h"
#include "link/TelnetReceiver.h"
#include "mixlog/MixLogCsv.h"
#include "mixlog/MixLogReader.h"
#include "mixlog/MixLogStats.h"
#include "reports/RecipeReport.h"
#include "reports/SystemReport.h"
#include "upgrade/FirmwareImage.h"
#include "upgrade/FlashPackets.h"
#include "upgrade/PacketFraming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <bitset>

namespace zcv::fuzz {
namespace {

// A broken promise: abort with the condition, so that the input is kept.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            qFatal("Fuzz check failed: %s (%s:%d)", #condition, __FILE__, __LINE__);               \
        }                                                                                          \
    } while (false)

// One folder for the whole process; each input overwrites the files in it.
const QTemporaryDir& scratch()
{
    static const QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    return dir;
}

QString writeScratch(const QString& name, QByteArrayView data)
{
    const QString path = scratch().filePath(name);
    QFile f(path);
    // Truncation matters because the file is reused: a short input after a long one must not keep
    // the old tail.
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write would leave a target testing something other than its input. The destructor
    // closes the file on return, so a caller can read it through the path at once.
    FUZZ_CHECK(f.write(data.data(), data.size()) == data.size());
    return path;
}

// A telnet command as this side may send it: IAC, a verb (WILL, WONT, DO, DONT) and an option,
// or a com port sub-negotiation (IAC SB 44 ... IAC SE) whose 255s are doubled.
bool deviceServerMessageWellFormed(const QByteArray& m)
{
    // Compares as unsigned: where char is signed, a byte of 255 would read as -1.
    const auto at = [&](qsizetype i) { return quint8(m[i]); };
    if (m.size() == 3) {
        return at(0) == 255 && at(1) >= 251 && at(1) <= 254;
    }
    // The shortest sub-negotiation is six bytes: three to open it, one of content, two to close
    // it. The size is tested first, which keeps the index expressions inside the array for short
    // and empty messages.
    if (m.size() < 6 || at(0) != 255 || at(1) != 250 || at(2) != 44 || at(m.size() - 2) != 255 ||
        at(m.size() - 1) != 240) {
        return false;
    }
    // Walks the content between the opening three bytes and the closing two, taking each 255 with
    // its partner. For content 1 255 255 (eight bytes in all), i finds 255 at 4, steps to 5, finds
    // the second and ends at 6. With content 1 255, the step reaches the closing pair and the
    // message is refused.
    for (qsizetype i = 3; i < m.size() - 2; ++i) {
        if (at(i) == 255 && (++i >= m.size() - 2 || at(i) != 255)) {
            return false;
        }
    }
    return true;
}

// The protocol driven as the network port drives it: the steps that are over end after each
// piece from the server and each act of the port; what it hands out is gathered and checked.
struct DeviceServerDrive
{
    using Framing = DeviceServerProtocol::Framing;
    using Step = DeviceServerProtocol::Step;

    explicit DeviceServerDrive(Framing framing) { begin(framing, 9600); }

    // Starts a new connection. The record of offered options is cleared because the limit of one
    // offer holds for each connection, while wire, notes and read keep growing, so a comparison
    // covers the whole run.
    void begin(Framing framing, qint32 speed)
    {
        protocol.begin(framing, speed);
        baud = speed;
        raw = framing == Framing::Raw;
        connected = true;
        offered.reset();
        settle();
    }

    // The server's bytes, in one piece or a byte at a time.
    void receive(QByteArrayView bytes, bool bytewise)
    {
        if (!connected) {
            return; // the port reads nothing from a connection that is gone
        }
        // Taken before the bytes go in, since the rule for raw data below holds only for a line
        // that was already open.
        const bool wasOpen = protocol.lineOpen();
        const qsizetype before = protocol.dataWaiting();
        // Steps are not ended between single bytes, only by settle() after the piece. Both ways of
        // feeding therefore pass their step ends at the same places and can be compared.
        if (bytewise) {
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                protocol.receive(bytes.sliced(i, 1));
            }
        } else {
            protocol.receive(bytes);
        }
        const qsizetype gained = protocol.dataWaiting() - before;
        // Reception can only shrink the stream: telnet commands drop out and a doubled 255 becomes
        // one byte. More data than bytes received would mean that something was invented.
        FUZZ_CHECK(gained >= 0 && gained <= bytes.size());
        if (raw && wasOpen) {
            FUZZ_CHECK(gained == bytes.size());
        }
    }

    // One of the port's acts, between the server's pieces.
    void act(int what, QByteArrayView bytes)
    {
        // The state is sampled before the act, and the cases below use it as their precondition:
        // purging and writing need an open line, and opening at another speed needs a protocol
        // with no step under way.
        const bool idle = protocol.step() == Step::None;
        const bool open = protocol.lineOpen();
        const qint32 otherBaud = baud == 9600 ? 19200 : 9600;
        switch (what) {
        case 1: // the step's time runs out
            protocol.endStep();
            break;
        case 2: // the server closes
            protocol.connectionEnded();
            connected = false;
            break;
        case 3:
            if (open) {
                protocol.purgeInput();
            }
            break;
        case 4:
            if (open) {
                protocol.purgeOutput(nowMs);
            }
            break;
        case 5:
            if (open) {
                const QByteArray framed = protocol.framed(bytes);
                // Telnet framing adds one byte for each 255, raw framing none: the three bytes 65
                // 255 66 become four on telnet and stay three on raw TCP.
                FUZZ_CHECK(framed.size() == bytes.size() + (raw ? 0 : bytes.count('\xff')));
                wire += framed;
                // Reports the count before framing, so the doubled bytes are not included.
                protocol.written(bytes.size(), nowMs);
            }
            break;
        case 6: // an open at the other speed, on the kept connection when there is one
            // The kept connection is reused only if it is alive and has not failed; otherwise an
            // idle protocol begins anew. While a step is under way, neither happens.
            if (idle && connected && !protocol.failure()) {
                protocol.close();
                protocol.reopen(otherBaud);
            } else if (idle) {
                begin(raw ? Framing::Raw : Framing::Rfc2217, otherBaud);
            }
            baud = otherBaud;
            break;
        case 7:
            protocol.close();
            break;
        case 8:
            // Unlike the change of speed, this new connection is begun in any state, even in the
            // middle of a step.
            begin(raw ? Framing::Raw : Framing::Rfc2217, baud);
            break;
        case 9:
            // Takes at most as many bytes as the piece is long, so the script also decides how far
            // the reader lags behind.
            read += protocol.takeData(bytes.size());
            break;
        case 10:
            // Jumps the clock by a second, so that the step times and write times are also tried
            // with long gaps.
            nowMs += 1000;
            break;
        // Act 0 and acts 11 to 15 change nothing themselves; the settling below still runs.
        default:
            break;
        }
        // From here receive() ignores the server's bytes until an act begins a new connection.
        if (protocol.failure()) {
            connected = false; // the port drops a connection that did not become the line
        }
        settle();
    }

    // Brings the protocol to rest and checks it. Finished steps are ended first, so that whatever
    // their ending queues is drained and checked in the same call.
    void settle()
    {
        // An open has four steps at most: none ends in a loop.
        for (int ended = 0; protocol.step() != Step::None && protocol.stepOver(); ++ended) {
            // The count is tested before the step is ended: values 0 to 3 let four steps pass, and
            // a fifth aborts.
            FUZZ_CHECK(ended < 4);
            protocol.endStep();
        }
        FUZZ_CHECK(protocol.stepTime(nowMs).count() >= 0);
        // A running step, an open line and a failure exclude one another; this check and the next
        // one hold the protocol to that.
        if (protocol.lineOpen()) {
            FUZZ_CHECK(protocol.step() == Step::None && !protocol.failure());
        }
        if (const std::optional<OpenFailure>& failure = protocol.failure()) {
            FUZZ_CHECK(protocol.step() == Step::None && !protocol.lineOpen());
            // A server in use is explained by its kind alone, but any other failure has to bring a
            // text to show.
            FUZZ_CHECK(failure->kind == OpenFailure::ServerInUse ||
                       (failure->kind == OpenFailure::Other && !failure->systemText.isEmpty()));
            FUZZ_CHECK(failure->systemText.size() <= 1024);
        }
        for (const QByteArray& message : protocol.takeOutgoing()) {
            // On raw TCP the protocol may send no message of its own, so a single one is a
            // failure.
            FUZZ_CHECK(!raw && deviceServerMessageWellFormed(message));
            // WILL or DO an option once a connection: a server that repeats itself is not
            // answered in a loop.
            if (message.size() == 3 && (quint8(message[1]) == 251 || quint8(message[1]) == 253)) {
                // WILL uses bits 0 to 255 and DO bits 256 to 511, so offers in the two directions
                // are counted apart: WILL 44 is bit 44, DO 44 is bit 300. Refusals, WONT and DONT,
                // are not counted.
                const std::size_t bit = (quint8(message[1]) == 253 ? 256 : 0) + quint8(message[2]);
                FUZZ_CHECK(!offered.test(bit));
                offered.set(bit);
            }
            wire += message;
        }
        for (const QString& note : protocol.takeNotes()) {
            FUZZ_CHECK(!note.isEmpty());
            notes.append(note);
        }
    }

    // Compares what a user of the protocol can observe, not the driver's own bookkeeping such as
    // the clock. Waiting data is compared by its length only; its content is compared once it has
    // been taken out.
    bool operator==(const DeviceServerDrive& other) const
    {
        const auto failureOf = [](const DeviceServerProtocol& p) {
            return p.failure() ? std::pair(int(p.failure()->kind), p.failure()->systemText)
                               : std::pair(-1, QString());
        };
        return protocol.step() == other.protocol.step() &&
               protocol.lineOpen() == other.protocol.lineOpen() &&
               failureOf(protocol) == failureOf(other.protocol) &&
               protocol.dataWaiting() == other.protocol.dataWaiting() && wire == other.wire &&
               notes == other.notes && read == other.read;
    }

    DeviceServerProtocol protocol;
    bool raw = false;
    bool connected = true;
    qint32 baud = 9600;
    // The only time the protocol sees: it is passed in with the calls and moves only when the
    // driver moves it.
    qint64 nowMs = 0;
    // One bit for each of 256 options in each of two directions.
    std::bitset<512> offered;
    // Command messages and framed data in the order they were sent, across all connections.
    QByteArray wire;
    QStringList notes;
    QByteArray read;
};

} // namespace

// Writes the same bytes under both backup names and restores each kind from them, so one input
// exercises both readers.
void fuzzRestore(QByteArrayView data)
{
    writeScratch(QString::fromLatin1(RecipeFileName), data);
    writeScratch(QString::fromLatin1(SystemFileName), data);
    // A current unit converts an earlier file, an earlier unit refuses a current one: the first
    // byte chooses, so that every path of the restore is reached.
    const bool currentUnit = !data.isEmpty() && (data.front() & 1);
    for (const bool system : {false, true}) {
        // A new bench and unit for each pass, so the system restore does not inherit status text
        // or unit state from the recipe restore.
        test::TestBench bench;
        test::SimPeer peer(zsim::UnitState::makeDefault(currentUnit, 0));
        bench.port.setPeer(&peer);
        const JobOutcome outcome = system ? RestoreSystem(bench.context, scratch().path())
                                          : RestoreRecipes(bench.context, scratch().path());
        // However the restore ends, it must leave a status text, and the outcome must carry the
        // same one.
        FUZZ_CHECK(!bench.status.text().isEmpty());
        FUZZ_CHECK(outcome.text() == bench.status.text());
        FUZZ_CHECK(!bench.events.dotsRunning);
        // A file without the marker has no data part, so neither restore may succeed. The reverse
        // is not checked: a file with a marker may still be refused.
        if (!data.contains('@')) {
            FUZZ_CHECK(!outcome.succeeded());
            FUZZ_CHECK(bench.status.text().contains(QStringLiteral("no @ marker")));
        }
    }
}

// Runs both report readers over the same bytes in both decimal styles. An input without the marker
// must give no report at all; a report that is given may be empty but must otherwise end in a
// whole line.
void fuzzReports(QByteArrayView data)
{
    for (const bool decimalComma : {false, true}) {
        const auto recipes = recipeReport(data, decimalComma);
        const auto system = systemReport(data, decimalComma);
        if (!data.contains('@')) {
            FUZZ_CHECK(!recipes && !system);
        }
        if (recipes) {
            FUZZ_CHECK(recipes->isEmpty() || recipes->endsWith("\r\n"));
        }
        if (system) {
            FUZZ_CHECK(system->isEmpty() || system->endsWith("\r\n"));
        }
    }
}

void fuzzFirmwareImage(QByteArrayView data)
{
    const auto image = loadFirmwareImage(writeScratch(QStringLiteral("image.bin"), data));
    // Refusing an image is a proper result; the checks below bind only the images that were
    // accepted.
    if (!image) {
        return;
    }
    FUZZ_CHECK(image->bytes.size() == data.size());
    FUZZ_CHECK(image->signaturePosition >= 13);
    FUZZ_CHECK(image->signaturePosition <= image->bytes.size());
    const QByteArray version = image->versionText();
    FUZZ_CHECK(version.startsWith("Zelto-Control V") || version.startsWith("Zelto Control V"));
    FUZZ_CHECK(!version.contains('\0'));
    // Rounds up, so a part record counts as one: an image one byte longer than a single record has
    // two.
    FUZZ_CHECK(image->recordCount() == (image->bytes.size() + RecordSize - 1) / RecordSize);
    for (qsizetype k = 0; k < image->recordCount(); ++k) {
        // The last record must have full size too, even where the image fills only part of it.
        FUZZ_CHECK(image->record(k).size() == RecordSize);
    }
}

// Uses the first byte for the decimal style and sends the rest through the packet receiver twice:
// byte by byte directly, then as traffic on a simulated line.
void fuzzPacketReceiver(QByteArrayView data)
{
    const bool decimalComma = !data.isEmpty() && (data.front() & 1);
    const QByteArrayView bytes = data.isEmpty() ? data : data.sliced(1);

    PacketReceiver receiver(decimalComma);
    for (const char c : bytes) {
        if (receiver.feed(c)) {
            FUZZ_CHECK(receiver.done());
            // The accessors are called only for a valid packet. Their results are dropped, as the
            // point is that reading any valid packet must not crash.
            if (receiver.valid()) {
                receiver.address();
                receiver.code();
                receiver.text();
            }
            // A receiver is used for one packet; the next byte starts on a new one.
            receiver = PacketReceiver(decimalComma);
        }
    }

    // The same bytes on the line, taken by packets until a receive times out.
    test::TestBench bench;
    bench.port.deliver(bytes.toByteArray(), 1);
    // Allows one receive more than there are bytes. Even if each receipt used up a single byte,
    // the last call would still get to time out.
    for (int i = 0; i <= bytes.size(); ++i) {
        const PacketReceipt receipt = ReceivePacket(bench.link, decimalComma, 1000);
        if (receipt.timedOut()) {
            break;
        }
        FUZZ_CHECK(receipt.packet() || receipt.error() == PacketError::BadCheck);
    }
}

// Runs one reply through the paced and the fast exchange, each on its own bench, and compares what
// they make of it.
void fuzzCommandReply(QByteArrayView data)
{
    // The first byte: when the reply starts (ms after the command), the rest: the reply.
    const qint64 delayMs = data.isEmpty() ? 1 : 1 + quint8(data.front());
    const QByteArray bytes = data.isEmpty() ? QByteArray() : data.sliced(1).toByteArray();

    test::TestBench bench;
    bench.port.deliver(bytes, delayMs);
    const CommandReply paced = bench.link.SendCommand("# R 1", 100);
    FUZZ_CHECK(!paced.text.contains('\n') && !paced.text.contains('\r'));
    if (paced.received()) {
        // A reply counts as received only when its carriage return came, so the input must contain
        // one.
        FUZZ_CHECK(bytes.contains('\r'));
    } else {
        // Nothing came exactly when nothing was there to come.
        FUZZ_CHECK((*paced.missing == NoReply::NoneAtAll) == paced.text.isEmpty());
    }
    // A second exchange on the same link starts clean.
    const CommandReply second = bench.link.SendCommand("# R 2", 100);
    // No reply is delivered for this second command, so only the form of its text is checked.
    FUZZ_CHECK(!second.text.contains('\n') && !second.text.contains('\r'));

    // The fast exchange takes every reply that the paced one takes, and the same.
    test::TestBench fast;
    fast.port.deliver(bytes, delayMs);
    const CommandReply fastReply = fast.link.SendCommandFast("# R 1", 100);
    FUZZ_CHECK(!fastReply.text.contains('\n') && !fastReply.text.contains('\r'));
    // Checked in one direction only: the fast exchange may take a reply that the paced one missed.
    if (paced.received()) {
        FUZZ_CHECK(fastReply.received() && fastReply.text == paced.text);
    }
}

void fuzzIniFile(QByteArrayView data)
{
    const QString path = writeScratch(QStringLiteral("config.ini"), data);
    // Read before the write, to compare with afterwards. The value of the key being written is not
    // compared, since the write replaces it.
    const QString portBefore = ReadIniValue(QStringLiteral("Ports"), QStringLiteral("COM1"), path);
    const QString chosen = ReadIniValue(QStringLiteral("Settings"), QStringLiteral("Port"), path);
    FUZZ_CHECK(portBefore.size() <= 149 && chosen.size() <= 149);

    // Writing one value keeps the file readable: the value comes back, the others stay.
    FUZZ_CHECK(WriteIniValue(QStringLiteral("Settings"), QStringLiteral("Port"),
                             QStringLiteral("7"), path));
    FUZZ_CHECK(ReadIniValue(QStringLiteral("Settings"), QStringLiteral("Port"), path) == "7");
    FUZZ_CHECK(ReadIniValue(QStringLiteral("Ports"), QStringLiteral("COM1"), path) == portBefore);
}

void fuzzMixLog(QByteArrayView data)
{
    const Result<MixLog> log = readMixLog(data);
    if (!log) {
        // A refused log must be blamed on the file and come with a text for the user.
        FUZZ_CHECK(log.kind() == FailureKind::BadFile && !log.text().isEmpty());
        return;
    }
    const MixLogCounts& counts = log->counts;
    FUZZ_CHECK(counts.repeatsSkipped >= 0 && counts.repeatsSkipped <= counts.recordsRead);
    // Repeats are counted as read but not kept: 10 records read with 2 repeats leave 8.
    FUZZ_CHECK(log->records.size() == counts.recordsRead - counts.repeatsSkipped);
    FUZZ_CHECK(log->columns.size() <= MixLogColumnLimit);
    for (const MixLogRecord& record : log->records) {
        FUZZ_CHECK(!record.text.contains('\r') && !record.text.contains('\n'));
        FUZZ_CHECK(record.section >= 0 && record.section < log->sections.size());
        // Each record fills the full width of the table, however few values its line held; the CSV
        // rows rely on this.
        FUZZ_CHECK(log->cells(record).size() == log->columns.size());
    }

    // A header row, then one row per record: no cell holds a line end.
    for (const CsvStyle style : {CsvStyle::CommaPoint, CsvStyle::SemicolonComma}) {
        const QByteArray csv = mixLogCsv(*log, style);
        // The file opens with the UTF-8 byte order mark and closes with a complete line.
        FUZZ_CHECK(csv.startsWith("\xEF\xBB\xBF") && csv.endsWith("\r\n"));
        // Three records must give four line ends, one of them for the header. A line end inside a
        // cell would raise the count.
        FUZZ_CHECK(csv.count("\r\n") == log->records.size() + 1);
    }

    const QList<RecipeStats> stats = mixLogStats(*log);
    // The last entry is the total over all recipes: it names no recipe, and its batches must equal
    // the number of records.
    FUZZ_CHECK(!stats.isEmpty() && !stats.last().recipe);
    FUZZ_CHECK(stats.last().batches == log->records.size());
    for (const RecipeStats& s : stats) {
        for (const QuantityStats* q : {&s.finalPercent, &s.offTarget, &s.totalWater}) {
            FUZZ_CHECK(q->count <= s.batches);
            // Without a value there is no minimum, and with one there must be.
            FUZZ_CHECK(q->min.has_value() == (q->count > 0));
            if (q->mean) {
                // A computed mean can fall just outside its own values through rounding: 0.1 added
                // three times and divided by 3 gives slightly more than 0.1. The slack grows with
                // the size of the values.
                const double slack = 1e-9 * qMax(qAbs(*q->min), qAbs(*q->max));
                FUZZ_CHECK(*q->min - slack <= *q->mean && *q->mean <= *q->max + slack);
            }
            FUZZ_CHECK(!q->deviation || *q->deviation >= 0);
        }
    }
}

// Feeds the same bytes once whole and once in pieces. Commands split across pieces must give the
// same data and events, so the receiver has to carry its state from call to call.
void fuzzTelnetReceiver(QByteArrayView data)
{
    // Gives pieces of 1 to 16 bytes: 5 stays 5, 33 becomes 16, and 17 would become 0 and is raised
    // to 1, without which the loop below would not advance.
    const qsizetype piece = data.isEmpty() ? 1 : qMax(1, int(quint8(data.front())) % 17);
    const QByteArrayView bytes = data.isEmpty() ? data : data.sliced(1);

    TelnetReceiver whole;
    QByteArray wholeData;
    QList<TelnetEvent> wholeEvents;
    whole.feed(bytes, wholeData, wholeEvents);

    TelnetReceiver pieces;
    QByteArray piecesData;
    QList<TelnetEvent> piecesEvents;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        pieces.feed(bytes.sliced(at, qMin(piece, bytes.size() - at)), piecesData, piecesEvents);
    }

    FUZZ_CHECK(wholeData == piecesData);
    FUZZ_CHECK(wholeEvents == piecesEvents);
    FUZZ_CHECK(wholeData.size() <= bytes.size());
    for (const TelnetEvent& e : wholeEvents) {
        FUZZ_CHECK(e.payload.size() <= TelnetReceiver::PayloadBound);
        // An event may stand at the very end of the data, when no data byte follows it, so the
        // upper bound is inclusive.
        FUZZ_CHECK(e.dataAt >= 0 && e.dataAt <= wholeData.size());
    }
}

void fuzzDeviceServerProtocol(QByteArrayView data)
{
    // The first byte: raw TCP when odd. Then pieces: a byte whose low four bits say how many
    // bytes from the server follow, and whose high four bits the port's act after them.
    const auto framing = !data.isEmpty() && (data.front() & 1)
                             ? DeviceServerProtocol::Framing::Raw
                             : DeviceServerProtocol::Framing::Rfc2217;
    const QByteArrayView script = data.isEmpty() ? data : data.sliced(1);

    DeviceServerDrive whole(framing);
    DeviceServerDrive bytewise(framing);
    for (qsizetype at = 0; at < script.size();) {
        // For example, 0x53 is act 5 with a piece of three bytes. The control byte is always
        // consumed, so the loop advances even when the piece is empty.
        const quint8 control = quint8(script[at++]);
        const QByteArrayView bytes =
            script.sliced(at, qMin<qsizetype>(control & 15, script.size() - at));
        at += bytes.size();
        const int act = control >> 4;
        // A write sends the piece instead of hearing it.
        if (act != 5) {
            whole.receive(bytes, false);
            bytewise.receive(bytes, true);
            whole.settle();
            bytewise.settle();
        }
        // Both clocks move by the same amount before the act; otherwise timed steps could differ
        // for a reason that is not the protocol's.
        whole.nowMs += 7;
        bytewise.nowMs += 7;
        whole.act(act, bytes);
        bytewise.act(act, bytes);
        // Comparing after each piece stops the run at the first difference, not at a later
        // consequence of it.
        FUZZ_CHECK(whole == bytewise);
    }
    // Compares the content of the data still waiting, of which only the length was compared so
    // far. The script's size is enough to take it all, since no more bytes than that were
    // received.
    FUZZ_CHECK(whole.protocol.takeData(script.size()) == bytewise.protocol.takeData(script.size()));
}

// Reads a backup, edits a value, saves it elsewhere and reads it again: the second reading must
// match the edited backup. A first byte of "S" makes it a system file, any other a recipe file.
void fuzzBackupEdit(QByteArrayView data)
{
    const bool system = !data.isEmpty() && data.front() == 'S';
    const QString name = QString::fromLatin1(system ? SystemFileName : RecipeFileName);
    const QString other = QString::fromLatin1(system ? RecipeFileName : SystemFileName);
    const QDir saved(scratch().filePath(QStringLiteral("saved")));
    FUZZ_CHECK(QDir().mkpath(saved.path()));
    // The scratch folder outlives the input, so a file left by an earlier run would be read as
    // part of this backup. Both names are removed from both folders.
    for (const QString& file : {name, other}) {
        QFile::remove(scratch().filePath(file));
        QFile::remove(saved.filePath(file));
    }
    writeScratch(name, data.isEmpty() ? data : data.sliced(1));
    const Result<EditableBackup> read = EditableBackup::read(scratch().path());
    if (!read) {
        FUZZ_CHECK(read.kind() == FailureKind::BadFile && !read.text().isEmpty());
        return;
    }
    FUZZ_CHECK(data.contains('@'));
    EditableBackup backup = *read;
    FUZZ_CHECK(backup.fileNames() == QStringList{name});
    FUZZ_CHECK(!backup.changed());
    // Changes the first value of the first recipe that has values, and only that one, so the other
    // lines show that an edit leaves them alone.
    for (const int r : backup.recipes()) {
        if (!backup.recipeLine(r)->values.isEmpty()) {
            FUZZ_CHECK(backup.setRecipeValue(r, 0, QStringLiteral("-7")));
            break;
        }
    }
    if (backup.hasSystem() && !backup.systemLine().values.isEmpty()) {
        FUZZ_CHECK(backup.setSystemValue(0, QStringLiteral("7")));
    }
    QFile file(saved.filePath(name));
    // The fixed time and locale keep the saved bytes the same whenever and wherever an input is
    // run again.
    const QByteArray bytes =
        backup.bytesToSave(name, QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)), QLocale::c());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closed before the folder is read again, so that buffered bytes are in the file by then.
    file.close();

    const Result<EditableBackup> again = EditableBackup::read(saved.path());
    FUZZ_CHECK(again);
    const BackupFileHead& head = system ? backup.systemHead() : backup.recipeHead();
    const BackupFileHead& headAgain = system ? again->systemHead() : again->recipeHead();
    FUZZ_CHECK(headAgain.names == head.names);
    FUZZ_CHECK(headAgain.earlierFormat == head.earlierFormat);
    // Compares only whether there is a header, not what it says.
    FUZZ_CHECK(headAgain.header.isEmpty() == head.header.isEmpty());
    // Checked before the loop, which then finds each recipe in both backups.
    FUZZ_CHECK(again->recipes() == backup.recipes());
    for (const int r : backup.recipes()) {
        FUZZ_CHECK(again->recipeLine(r)->values == backup.recipeLine(r)->values);
    }
    FUZZ_CHECK(again->systemLine().values == backup.systemLine().values);
}

// The array is static, so the span returned here and a pointer to an entry stay valid after the
// call. A new target can be chosen only once it has an entry here.
std::span<const FuzzTarget> fuzzTargets()
{
    static constexpr std::array targets{
        FuzzTarget{"restore", fuzzRestore},
        FuzzTarget{"reports", fuzzReports},
        FuzzTarget{"firmware_image", fuzzFirmwareImage},
        FuzzTarget{"packet_receiver", fuzzPacketReceiver},
        FuzzTarget{"command_reply", fuzzCommandReply},
        FuzzTarget{"ini_file", fuzzIniFile},
        FuzzTarget{"mixlog", fuzzMixLog},
        FuzzTarget{"telnet_receiver", fuzzTelnetReceiver},
        FuzzTarget{"device_server_protocol", fuzzDeviceServerProtocol},
        FuzzTarget{"backup_edit", fuzzBackupEdit},
    };
    return targets;
}

} // namespace zcv::fuzz
