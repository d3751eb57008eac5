#include "StatusLine.h"

namespace zcv {

void StatusLine::set(const QString& text)
{
    text_ = text;
    emit written(text_);
    emit changed(text_);
}

void StatusLine::appendDot()
{
    text_ += QLatin1Char('.');
    emit changed(text_);
}

} // namespace zcv
