#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The controller's side of the serial line, written from the controller's point of view and
// sharing no code with the utility, so that a mistake in one cannot hide in the other.
namespace zsim {

// Bytes the unit sends, starting delayMs after the bytes that caused them arrived.
struct Emission
{
    qint64 delayMs = 0;
    QByteArray bytes;
};

struct Faults
{
    bool silent = false;        // never answers
    int busyReplies = 0;        // answers "?10" to this many requests first
    bool noTerminator = false;  // replies lack their CR
    bool crlf = false;          // replies end in CR LF
    qint64 replyDelayMs = 0;    // a slow unit: every reply starts this late
};

struct UnitOptions
{
    QByteArray ident = "Zelto-Control V 5.10";
    Faults faults;
};

// Identification presets of the two controller generations.
inline constexpr char CurrentIdent[] = "Zelto-Control V 5.10";
inline constexpr char EarlierIdent[] = "ZC05 V4.21";

class Unit
{
public:
    explicit Unit(UnitOptions options = {});

    // Bytes from the host, in the order they arrived; returns what the unit answers.
    QList<Emission> hear(QByteArrayView bytes);

    // Every command line the unit has heard, without its CR.
    const QList<QByteArray>& linesHeard() const { return linesHeard_; }
    const UnitOptions& options() const { return options_; }
    UnitOptions& options() { return options_; }

private:
    QList<Emission> answerLine(const QByteArray& line);
    Emission reply(const QByteArray& text) const;

    UnitOptions options_;
    QByteArray pending_;
    QList<QByteArray> linesHeard_;
    int requestsAnswered_ = 0;
};

} // namespace zsim
