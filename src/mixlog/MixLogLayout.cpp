/*
 * Supplies the column titles, whose order here is the order of the cells in the title line.
 */
#include "MixLogLayout.h"

namespace zcv {

const QList<QByteArray>& mixLogColumnTitles()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<QByteArray> titles{
        mixlogcolumn::Batch,
        "Dry Moisture %",
        mixlogcolumn::CalcTarget,
        mixlogcolumn::Final,
        "Water/Cement",
        "Pre-wet water",
        "Calc Water",
        mixlogcolumn::TotalWater,
        "Trim Water",
        "Mix Time",
        "Dry Weight",
        "Moisture Gain",
        "Moisture Offset",
        "Dry Unscaled",
        "Calc Target Unscaled",
        "Final Unscaled",
        "Dry Deviation Unscaled",
        "Wet Deviation Unscaled",
        "Dry Deviation %",
        "Wet Deviation %",
    };
    return titles;
}

} // namespace zcv
