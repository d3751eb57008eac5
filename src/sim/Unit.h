#pragma once

#include "FlashLoader.h"
#include "MixLog.h"
#include "UnitState.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>

#include <functional>
#include <limits>
#include <optional>

// The controller's side of the serial line, written from the controller's point of view and
// sharing no code with the utility, so that a mistake in one cannot hide in the other.
namespace zsim {

// Bytes the unit sends, starting delayMs after the bytes that caused them arrived.
struct Emission
{
    qint64 delayMs = 0;
    QByteArray bytes;
    bool held = false; // waits until the line lets held replies go
};

// A fault that strikes one parameter command: "# R" or "# W" for recipe r (0: system) and
// parameter p. Unstored: a write is acknowledged with "!" but the old value stays.
struct CommandFault
{
    enum Kind { Busy, Silent, Unstored };
    char op = 'R';
    int recipe = 0;
    int parameter = 0;
    Kind kind = Busy;
};

// The kinds of command line, for a reply delay of each kind.
enum class CommandKind { Identify, MixLog, Read, Write, Other };

struct Faults
{
    bool silent = false;       // never answers
    int busyReplies = 0;       // answers "?10" to this many requests first
    int busyIdentFrom = 0;     // answers "?10" to the nth "*3" and every one after it
    bool noTerminator = false; // replies lack their CR
    bool crlf = false;         // replies and mix log records end in CR LF
    qint64 replyDelayMs = 0;   // a slow unit: every reply starts this late
    QList<CommandFault> at;    // faults of single parameter commands
    // Replies to these kinds of command start this late instead of replyDelayMs.
    QMap<CommandKind, qint64> kindDelayMs;
    // A unit that needs time after each reply: a line that ends sooner than this after the end
    // of its last reply is dropped unanswered.
    qint64 recoveryMs = 0;
    // Line faults, counted by the command lines heard (1 = the first line):
    int vanishAfterLines = 0; // the unit is gone once it has answered this many lines
    QByteArray noise;         // bytes the line adds in front of every reply
    int cutLine = 0;          // the reply to this line stops after cutChars characters
    int cutChars = 0;
    int stallLine = 0; // the reply to this line comes stallMs late
    qint64 stallMs = 0;
    int holdLine = 0; // the reply to this line waits until held replies are let go
};

struct UnitOptions
{
    UnitState state = UnitState::makeDefault(true, 10);
    qint64 charTimeUs = 1042; // one character on the line (9600 baud), for when a reply ends
    Faults faults;
    MixLogRecords mixLog = makeMixLog(20);
};

class Unit
{
public:
    explicit Unit(UnitOptions options = {});

    // Bytes from the host, in the order they arrived; returns what the unit answers.
    QList<Emission> hear(QByteArrayView bytes);

    // Every command line the unit has heard, without its CR.
    const QList<QByteArray>& linesHeard() const { return linesHeard_; }
    const UnitState& state() const { return options_.state; }
    UnitState& state() { return options_.state; }
    Faults& faults() { return options_.faults; }
    MixLogRecords& mixLog() { return options_.mixLog; }
    // The unit is gone (unplugged): its line must close; it hears nothing any more.
    bool vanished() const { return vanished_; }
    // Counts successful writes, so a front end knows when to save the state.
    int writesAccepted() const { return writesAccepted_; }
    // How the boot loader of the upgrade mode behaves, from the next packet start on.
    FlashOptions& flashOptions() { return flash_; }
    // The boot loader while the unit is in upgrade mode or rebooting out of it.
    const FlashLoader* flashLoader() const { return loader_ ? &*loader_ : nullptr; }
    // The line speed the unit talks at now: 19200 baud while its boot loader takes packets,
    // else 9600.
    qint32 expectedBaud() const;
    // Milliseconds on a steady clock, for the reboot after an upgrade; tests set a virtual one.
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }

private:
    static qint64 steadyMs();
    bool upgrading(char byte, QList<Emission>& out);
    QList<Emission> answerLine(const QByteArray& line);
    QByteArray answerParameterCommand(const QList<QByteArray>& words, bool* silent);
    QByteArray read(int recipe, int parameter) const;
    QByteArray write(int recipe, int parameter, const QByteArray& value);
    Emission reply(const QByteArray& text) const;
    static CommandKind kindOf(const QByteArray& line);
    // When the last of these emissions, starting now, has left the line.
    void noteReplyEnd(const QList<Emission>& out);
    Emission mixLogStream() const;
    QByteArray lineEnd() const;

    UnitOptions options_;
    QByteArray pending_;
    QList<QByteArray> linesHeard_;
    QList<Emission> withLineFaults(QList<Emission> out);

    int requestsAnswered_ = 0;
    int identRequests_ = 0;
    qint64 lineDelayMs_ = 0; // reply delay of the line being answered
    qint64 lastReplyEndMs_ = std::numeric_limits<qint64>::min() / 2; // long ago
    bool vanished_ = false;
    int writesAccepted_ = 0;
    FlashOptions flash_;
    std::function<qint64()> nowMs_ = steadyMs;
    std::optional<FlashLoader> loader_;
};

} // namespace zsim
