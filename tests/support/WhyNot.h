#pragma once

#include "link/Result.h"

#include <QString>

namespace zcv::test {

// The text of a result that failed, for the message of QVERIFY2; empty for one that holds.
template <typename T> QString whyNot(const Result<T>& result)
{
    return result ? QString() : result.text();
}

} // namespace zcv::test
