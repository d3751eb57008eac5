#include "SecretFilter.h"

#include <QList>

namespace zcv {
namespace {

// Parameter commands are a few dozen characters; a longer line is none.
constexpr qsizetype LineBound = 64;
constexpr int PasswordParameter = 104;

bool isNumber(const QByteArray& word, int value)
{
    bool ok = false;
    return word.toInt(&ok) == value && ok;
}

// "# R 0 104" or "# W 0 104": op is 'R' or 'W'. Blanks and letter case are taken loosely, so
// that a variant the controller might take is masked too.
bool namesPassword(const QByteArray& line, char op)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    return words.size() == 4 && words[0] == "#" && words[1].toUpper() == QByteArray(1, op) &&
           isNumber(words[2], 0) && isNumber(words[3], PasswordParameter);
}

bool endsLine(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

QBitArray SecretFilter::sent(QByteArrayView bytes)
{
    QBitArray secret(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (endsLine(c)) {
            if (!valueSecret_ && namesPassword(line_, 'R')) {
                replySecret_ = true;
            }
            line_.clear();
            valueSecret_ = false;
            continue;
        }
        if (valueSecret_) {
            secret.setBit(i);
            continue;
        }
        if (line_.size() < LineBound) {
            line_.append(c);
        }
        if (c == ' ' && namesPassword(line_, 'W')) {
            valueSecret_ = true;
        }
    }
    return secret;
}

QBitArray SecretFilter::received(QByteArrayView bytes)
{
    QBitArray secret(bytes.size());
    for (qsizetype i = 0; i < bytes.size() && replySecret_; ++i) {
        if (bytes[i] == '\r') {
            replySecret_ = false;
        } else {
            secret.setBit(i);
        }
    }
    return secret;
}

} // namespace zcv
