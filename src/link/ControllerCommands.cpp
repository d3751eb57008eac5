/*
 * Builds the text of the controller's read, write and flash commands; values and record bytes are
 * appended as given.
 */
#include "ControllerCommands.h"

namespace zcv::commands {

QByteArray readRecipeParameter(int recipe, int parameter)
{
    return "# R " + QByteArray::number(recipe) + ' ' + QByteArray::number(parameter);
}

QByteArray readSystemParameter(int parameter)
{
    return "# R 0 " + QByteArray::number(parameter);
}

QByteArray writeRecipeParameter(int recipe, int parameter, const QByteArray& value)
{
    return "# W " + QByteArray::number(recipe) + ' ' + QByteArray::number(parameter) + ' ' + value;
}

QByteArray writeSystemParameter(int parameter, const QByteArray& value)
{
    return "# W 0 " + QByteArray::number(parameter) + ' ' + value + '\r';
}

QByteArray flashWriteRecord(int recordNumber, const QByteArray& record128)
{
    // The number is padded to five digits, so record 7 starts with "Pw00007,"; a longer number
    // would not be cut.
    return "Pw" + QByteArray::number(recordNumber).rightJustified(5, '0') + ',' + record128;
}

} // namespace zcv::commands
