#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zcv {

// One value field of a backup file, as a report reads it.
struct FieldValue
{
    qint32 number = 0;
    // The field as it stands (blanks around it removed) when it holds no whole number of 32
    // bits; empty otherwise. Such a field is printed as it stands, never as a made-up number.
    QByteArray unreadable;

    bool isNumber() const { return unreadable.isEmpty(); }
};

// The value part of a backup file (everything after the "@" line) as a list of fields. A TAB
// ends a field, and so does a line end (CR, LF or CR LF). Two TABs in a row hold an empty field,
// but a line end right after a TAB or after another line end ends no field of its own: the
// trailing TAB of a system value line and blank lines add nothing.
QList<QByteArray> splitValueFields(QByteArrayView valuePart);

// A field read as a whole number: an optional sign and decimal digits, blanks around them
// allowed. An empty or blank field is 0, as a missing value is.
FieldValue readFieldValue(QByteArrayView field);

} // namespace zcv
