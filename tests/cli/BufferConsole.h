#pragma once

#include "Console.h"

#include <QBuffer>

namespace zcv::test {

// zcv's console on buffers: input prepared by the test, output and errors collected.
struct BufferConsole
{
    explicit BufferConsole(const QByteArray& input = {}) : console(in, out, err)
    {
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }
    QString output() const { return QString::fromLocal8Bit(out.data()); }
    QString errors() const { return QString::fromLocal8Bit(err.data()); }

    QBuffer in;
    QBuffer out;
    QBuffer err;
    cli::Console console;
};

} // namespace zcv::test
