/*
 * Cuts the value part of a backup file into raw fields, and reads a raw field as a number or,
 * failing that, keeps its text. Splitting goes byte by byte and leaves blanks in place; reading
 * trims them.
 */
#include "ValueFields.h"

#include <limits>

namespace zcv {
namespace {

bool isBlank(QByteArrayView field)
{
    return field.trimmed().isEmpty();
}

} // namespace

QList<QByteArray> splitValueFields(QByteArrayView valuePart)
{
    QList<QByteArray> fields;
    QByteArray field;
    for (const char c : valuePart) {
        if (c == '\t') {
            fields.append(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            // The CR of a CR LF has already emptied the field, so the LF adds nothing: 5 TAB 7 CR
            // LF gives the fields 5 and 7.
            if (!isBlank(field)) {
                fields.append(field);
            }
            field.clear();
        } else {
            field.append(c);
        }
    }
    if (!isBlank(field)) {
        fields.append(field);
    }
    return fields;
}

FieldValue readFieldValue(QByteArrayView field)
{
    const QByteArrayView text = field.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    const bool negative = text.front() == '-';
    const QByteArrayView digits =
        text.front() == '-' || text.front() == '+' ? text.sliced(1) : text;
    // The lowest 32-bit value has one unit more magnitude than the highest.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return {0, text.toByteArray()};
        }
        magnitude = magnitude * 10 + (c - '0');
        // Tested after every digit, so magnitude cannot overflow 64 bits however long the field
        // is: 2147483648 stays text, -2147483648 is a number.
        if (magnitude > limit) {
            return {0, text.toByteArray()};
        }
    }
    if (digits.isEmpty()) {
        return {0, text.toByteArray()};
    }
    return {qint32(negative ? -magnitude : magnitude), {}};
}

} // namespace zcv
