/*
 * Changes the text under the lock and announces it after the release, since a listener called
 * directly may use text(), which takes the same non-recursive mutex.
 */
#include "StatusLine.h"

#include <QThread>

namespace zcv {

QString StatusLine::text() const
{
    const std::lock_guard lock(mutex_);
    return text_;
}

void StatusLine::set(const QString& text)
{
    {
        const std::lock_guard lock(mutex_);
        text_ = text;
    }
    tell(text, true);
}

void StatusLine::appendDot()
{
    QString now;
    {
        const std::lock_guard lock(mutex_);
        text_ += QLatin1Char('.');
        // Copied under the lock, so the signal carries this dot's text even if another thread
        // writes next.
        now = text_;
    }
    tell(now, false);
}

void StatusLine::tell(QString text, bool wasWritten)
{
    const auto emitBoth = [this, text, wasWritten] {
        if (wasWritten) {
            emit written(text);
        }
        emit changed(text);
    };
    if (QThread::currentThread() == thread()) {
        emitBoth();
    } else {
        mail_.post(emitBoth);
    }
}

} // namespace zcv
