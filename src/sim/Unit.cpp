#include "Unit.h"

#include <chrono>

namespace zsim {
namespace {

constexpr char Refused[] = "?10";
constexpr char NoSuchRecipe[] = "?11";
constexpr char NoSuchParameter[] = "?12";
constexpr char Accepted[] = "!";
constexpr char LoaderPacketStart = 0x02;

bool toNumber(const QByteArray& word, int* number)
{
    bool ok = false;
    *number = word.toInt(&ok);
    return ok;
}

} // namespace

qint64 Unit::steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Unit::Unit(UnitOptions options) : options_(std::move(options)) {}

QList<Emission> Unit::hear(QByteArrayView bytes)
{
    QList<Emission> out;
    for (const char c : bytes) {
        if (vanished_) {
            break;
        }
        if (upgrading(c, out)) {
            continue;
        }
        if (c == '\r') {
            const QByteArray line = pending_;
            pending_.clear();
            const QList<Emission> answer = withLineFaults(answerLine(line));
            noteReplyEnd(answer);
            out += answer;
        } else if (c != '\n') {
            pending_.append(c);
        }
    }
    return out;
}

// A packet start puts the unit into upgrade mode, as if it had been powered up with its tick
// pressed; it leaves once the new firmware has booted, identifying itself with the image's
// version. True when the byte went to the boot loader, or was lost on a rebooting unit.
bool Unit::upgrading(char byte, QList<Emission>& out)
{
    const qint64 now = nowMs_();
    if (loader_ && loader_->phase(now) == FlashLoader::Phase::Running) {
        options_.state.ident = loader_->identAfterReboot();
        loader_.reset();
    }
    if (!loader_ && byte == LoaderPacketStart) {
        loader_.emplace(flash_);
        pending_.clear();
    }
    if (!loader_) {
        return false;
    }
    if (loader_->phase(now) == FlashLoader::Phase::Waiting) {
        for (const FlashLoader::Answer& a : loader_->hear(QByteArrayView(&byte, 1), now)) {
            out.append({a.delayMs, a.bytes});
        }
    }
    return true;
}

// What the line makes of the answer to the latest line heard.
QList<Emission> Unit::withLineFaults(QList<Emission> out)
{
    const Faults& f = options_.faults;
    const int line = int(linesHeard_.size());
    if (f.vanishAfterLines > 0 && line > f.vanishAfterLines) {
        vanished_ = true;
        return {};
    }
    for (Emission& e : out) {
        if (line == f.cutLine) {
            e.bytes.truncate(f.cutChars);
        }
        if (line == f.stallLine) {
            e.delayMs += f.stallMs;
        }
        e.held = line == f.holdLine;
        e.bytes.prepend(f.noise);
    }
    return out;
}

QByteArray Unit::lineEnd() const
{
    const Faults& f = options_.faults;
    return f.noTerminator ? "" : f.crlf ? "\r\n" : "\r";
}

Emission Unit::reply(const QByteArray& text) const
{
    return Emission{lineDelayMs_, text + lineEnd()};
}

Emission Unit::mixLogStream() const
{
    // The whole log in one stream, each record ended like a reply; no end marker follows.
    QByteArray bytes;
    for (const QByteArray& record : options_.mixLog) {
        bytes += record + lineEnd();
    }
    return Emission{lineDelayMs_, bytes};
}

CommandKind Unit::kindOf(const QByteArray& line)
{
    if (line == "*3") {
        return CommandKind::Identify;
    }
    if (line == "*4") {
        return CommandKind::MixLog;
    }
    if (line.startsWith("# R ")) {
        return CommandKind::Read;
    }
    if (line.startsWith("# W ")) {
        return CommandKind::Write;
    }
    return CommandKind::Other;
}

void Unit::noteReplyEnd(const QList<Emission>& out)
{
    const qint64 now = nowMs_();
    for (const Emission& e : out) {
        const qint64 end = now + e.delayMs + (e.bytes.size() * options_.charTimeUs + 999) / 1000;
        lastReplyEndMs_ = qMax(lastReplyEndMs_, end);
    }
}

QList<Emission> Unit::answerLine(const QByteArray& line)
{
    // A bare CR (the second CR of a system write, say) is no request.
    if (line.isEmpty()) {
        return {};
    }
    linesHeard_.append(line);
    const Faults& f = options_.faults;
    if (f.silent) {
        return {};
    }
    if (f.recoveryMs > 0 && nowMs_() < lastReplyEndMs_ + f.recoveryMs) {
        return {}; // still busy with the last reply: the line is lost
    }
    lineDelayMs_ = f.kindDelayMs.value(kindOf(line), f.replyDelayMs);
    if (requestsAnswered_++ < options_.faults.busyReplies) {
        return {reply(Refused)};
    }
    if (line == "*3") {
        const int busyFrom = options_.faults.busyIdentFrom;
        if (++identRequests_ >= busyFrom && busyFrom > 0) {
            return {reply(Refused)};
        }
        return {reply(options_.state.ident)};
    }
    if (line == "*4") {
        return {mixLogStream()};
    }
    const QList<QByteArray> words = line.split(' ');
    if (words.size() >= 4 && words[0] == "#") {
        bool silent = false;
        const QByteArray answer = answerParameterCommand(words, &silent);
        return silent ? QList<Emission>{} : QList<Emission>{reply(answer)};
    }
    // Anything the unit does not know it refuses.
    return {reply(Refused)};
}

QByteArray Unit::answerParameterCommand(const QList<QByteArray>& words, bool* silent)
{
    int recipe = 0;
    int parameter = 0;
    const bool isRead = words[1] == "R" && words.size() == 4;
    const bool isWrite = words[1] == "W" && words.size() == 5;
    if ((!isRead && !isWrite) || !toNumber(words[2], &recipe) || !toNumber(words[3], &parameter)) {
        return Refused;
    }
    for (const CommandFault& f : options_.faults.at) {
        if (f.op == words[1].at(0) && f.recipe == recipe && f.parameter == parameter) {
            if (f.kind == CommandFault::Unstored) {
                return Accepted; // acknowledged, and forgotten
            }
            *silent = f.kind == CommandFault::Silent;
            return Refused;
        }
    }
    return isRead ? read(recipe, parameter) : write(recipe, parameter, words[4]);
}

QByteArray Unit::read(int recipe, int parameter) const
{
    const UnitState& s = options_.state;
    if (recipe == 0) {
        if (parameter < 101) {
            return Refused;
        }
        return s.system.contains(parameter) && parameter <= s.lastSystemParameter()
                   ? s.system.value(parameter)
                   : NoSuchParameter;
    }
    if (recipe < 0 || recipe > UnitState::RecipeSlots) {
        return Refused;
    }
    if (recipe > s.recipes.size()) {
        return NoSuchRecipe;
    }
    const QList<int> known = s.recipeParameters();
    if (!known.contains(parameter)) {
        // Past the end of the list there is no further parameter; gaps in it are errors.
        return parameter > known.last() ? NoSuchParameter : Refused;
    }
    return s.recipes[recipe - 1].value(parameter);
}

QByteArray Unit::write(int recipe, int parameter, const QByteArray& value)
{
    UnitState& s = options_.state;
    bool isNumber = false;
    value.toLongLong(&isNumber);
    if (!isNumber) {
        return Refused;
    }
    if (recipe == 0) {
        if (parameter < 101 || parameter > s.lastSystemParameter()) {
            return Refused;
        }
        s.system[parameter] = value;
    } else {
        if (recipe < 1 || recipe > UnitState::RecipeSlots) {
            return Refused;
        }
        const bool known = s.recipeParameters().contains(parameter) || parameter == 37;
        if (!known) {
            return Refused;
        }
        // Writing a recipe that does not exist yet creates it, and any before it.
        while (s.recipes.size() < recipe) {
            s.recipes.append(QMap<int, QByteArray>());
        }
        s.recipes[recipe - 1][parameter] = value;
    }
    ++writesAccepted_;
    return Accepted;
}

qint32 Unit::expectedBaud() const
{
    const bool loading = loader_ && loader_->phase(nowMs_()) != FlashLoader::Phase::Running;
    return loading ? 19200 : 9600;
}

} // namespace zsim
