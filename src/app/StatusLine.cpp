#include "StatusLine.h"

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
    emit written(text);
    emit changed(text);
}

void StatusLine::appendDot()
{
    QString now;
    {
        const std::lock_guard lock(mutex_);
        text_ += QLatin1Char('.');
        now = text_;
    }
    emit changed(now);
}

} // namespace zcv
