#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QByteArrayView>

namespace zcv {

// Finds the password on the line, so that a trace never shows it: the value of a write of system
// parameter 104 ("# W 0 104 v") and the reply to a read of it ("# R 0 104"). Bytes are fed in
// the order they pass; a line may arrive in pieces.
class SecretFilter
{
public:
    // Marks which of the bytes the utility sends are secret.
    QBitArray sent(QByteArrayView bytes);
    // Marks which of the bytes the controller sends are secret.
    QBitArray received(QByteArrayView bytes);

private:
    QByteArray line_;          // the command line sent so far, up to a bound
    bool valueSecret_ = false; // the rest of this command line is the password
    bool replySecret_ = false; // the next reply line is the password
};

} // namespace zcv
