#pragma once

// zcv of this build, for the tests added with RUNS_ZCV, which tells them where it is.

#include "ProgramRun.h"

#ifndef ZCV_PATH
#error "A test that starts zcv is added with zcv_add_test(... RUNS_ZCV)"
#endif

namespace zcv::test {

inline QString zcvProgram()
{
    return QStringLiteral(ZCV_PATH);
}

// zcv with the arguments, run to its end with no input. A "--trace FILE" among the arguments
// is shown with its output when the test fails.
inline Run runZcv(const QStringList& arguments, const RunOptions& options = {})
{
    return runProgram(zcvProgram(), arguments, options);
}

} // namespace zcv::test
