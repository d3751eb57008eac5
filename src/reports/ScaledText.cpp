#include "ScaledText.h"

namespace zcv {

QString ScaledText(qint32 value, qint32 divisor, bool decimalComma)
{
    Q_ASSERT(divisor >= 1);
    int decimals = 0;
    for (qint32 d = divisor; d > 1; d /= 10) {
        Q_ASSERT(d % 10 == 0);
        ++decimals;
    }
    // The magnitude in 64 bits, so that the lowest 32-bit value has one too.
    const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    const QString digits = QString::number(magnitude).rightJustified(decimals + 1, u'0');
    QString text = digits.left(digits.size() - decimals);
    QString fraction = digits.right(decimals);
    while (fraction.endsWith(u'0')) {
        fraction.chop(1);
    }
    if (!fraction.isEmpty()) {
        text += (decimalComma ? u',' : u'.') + fraction;
    }
    return value < 0 ? u'-' + text : text;
}

} // namespace zcv
