/*
 * Writes a timed log of the bytes on the line, in hex and as text, and masks the system password
 * in both forms. heard() follows the host's commands character by character to find where a
 * password is written or asked for; sent() uses what heard() noted to mask the reply, so the two
 * must be called in the order of the traffic. At a size limit the file moves to a ".1" name and a
 * new one starts.
 */
#include "SimTrace.h"

#include <QDateTime>
#include <QList>

namespace zsim {
namespace {

// Longer lines keep their first 64 characters, so a stream without line ends cannot make line_
// grow on and on.
constexpr qsizetype LineBound = 64;
// The password is system parameter 104; the system is recipe 0 on the line.
constexpr int PasswordRecipe = 0;
constexpr int PasswordParameter = 104;

bool isNumber(const QByteArray& word, int value)
{
    // toInt() gives 0 for a word that is no number, which without ok would pass for recipe 0.
    bool ok = false;
    return word.toInt(&ok) == value && ok;
}

// A read "# R 0 104" (op 'R') or a write "# W 0 104" (op 'W') of the password, blanks and case
// taken loosely.
bool namesPassword(const QByteArray& line, char op)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    return words.size() == 4 && words[0] == "#" && words[1].toUpper() == QByteArray(1, op) &&
           isNumber(words[2], PasswordRecipe) && isNumber(words[3], PasswordParameter);
}

QByteArray hexAndText(const QByteArray& bytes, const QBitArray& secret)
{
    QByteArray hex;
    QByteArray text = "|";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            hex += ' ';
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (secret.testBit(i)) {
            hex += "**";
            text += '*';
        } else {
            hex += QByteArray::number(c, 16).rightJustified(2, '0');
            text += c >= 0x20 && c < 0x7f ? char(c) : '.';
        }
    }
    return hex + ' ' + text + '|';
}

} // namespace

SimTrace::SimTrace(QString path, qint64 fileLimit) : path_(std::move(path)), fileLimit_(fileLimit)
{
    clock_.start();
}

bool SimTrace::begin()
{
    return openFile({});
}

bool SimTrace::openFile(const QString& note)
{
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file_.errorString();
        return false;
    }
    QByteArray head =
        "# wire trace of zcv-sim, begun " +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8() +
        "\n# ms since the trace began; > sent, < received, - event; bytes in hex, then as text\n";
    if (!note.isEmpty()) {
        head += "# " + note.toUtf8() + '\n';
    }
    fileSize_ = file_.write(head);
    file_.flush();
    return true;
}

void SimTrace::heard(const QByteArray& bytes)
{
    write('<', hexAndText(bytes, secretHeard(bytes)));
}

void SimTrace::sent(const QByteArray& bytes)
{
    write('>', hexAndText(bytes, secretSent(bytes)));
}

void SimTrace::event(const QString& text)
{
    write('-', text.toUtf8());
}

QBitArray SimTrace::secretHeard(const QByteArray& bytes)
{
    QBitArray secret(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (!valueSecret_ && namesPassword(line_, 'R')) {
                replySecret_ = true;
            }
            line_.clear();
            valueSecret_ = false;
        } else if (valueSecret_) {
            secret.setBit(i);
        } else {
            if (line_.size() < LineBound) {
                line_ += c;
            }
            // In "# W 0 104 4321" the blank after 104 turns masking on, and what follows up to the
            // line end is hidden. The state lives in members, as a command may arrive in pieces.
            valueSecret_ = c == ' ' && namesPassword(line_, 'W');
        }
    }
    return secret;
}

QBitArray SimTrace::secretSent(const QByteArray& bytes)
{
    QBitArray secret(bytes.size());
    // Masks up to the first CR, over several calls if need be, since a reply may go out in pieces.
    for (qsizetype i = 0; i < bytes.size() && replySecret_; ++i) {
        if (bytes[i] == '\r') {
            replySecret_ = false;
        } else {
            secret.setBit(i);
        }
    }
    return secret;
}

void SimTrace::write(char marker, const QByteArray& text)
{
    if (!file_.isOpen()) {
        return;
    }
    const qint64 us = clock_.nsecsElapsed() / 1000;
    // 12045 us reads "12.045"; without the zeros it would be "12.45".
    const QByteArray time =
        QByteArray::number(us / 1000) + '.' + QByteArray::number(us % 1000).rightJustified(3, '0');
    const QByteArray line = time.rightJustified(10, ' ') + ' ' + marker + ' ' + text + '\n';
    // A failed write closes the file, and later calls then return at the top: the trace ends while
    // the simulator goes on.
    if (file_.write(line) != line.size() || !file_.flush()) {
        error_ = file_.errorString();
        file_.close();
        return;
    }
    fileSize_ += line.size();
    if (fileSize_ >= fileLimit_) {
        file_.close();
        const QString earlier = path_ + QStringLiteral(".1");
        // QFile::rename() does not overwrite, so the part saved by an earlier change of files is
        // removed first.
        QFile::remove(earlier);
        QFile::rename(path_, earlier);
        openFile(QStringLiteral("continued; the part before is in %1").arg(earlier));
    }
}

} // namespace zsim
