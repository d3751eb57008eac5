#pragma once

#include <QByteArrayView>

namespace zcv {

// Walks through the bytes of a backup file one at a time, as the report readers take them.
class ByteCursor
{
public:
    explicit ByteCursor(QByteArrayView bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    // The next byte; only when not atEnd().
    char next() { return bytes_[pos_++]; }
    // Passes over the next byte when it is c.
    void skipIf(char c)
    {
        if (!atEnd() && bytes_[pos_] == c) {
            ++pos_;
        }
    }
    // Passes over the rest of the current line and its line end (CR LF, CR or LF).
    void skipLine()
    {
        while (!atEnd()) {
            const char c = next();
            if (c == '\n') {
                return;
            }
            if (c == '\r') {
                skipIf('\n');
                return;
            }
        }
    }
    // Everything not read yet.
    QByteArrayView rest() const { return bytes_.sliced(pos_); }

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

} // namespace zcv
