// libFuzzer entry of one target, chosen at compile time by ZCV_FUZZ_TARGET (its name).

#include "FuzzTargets.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const zcv::fuzz::FuzzTarget* target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static, so the application object is still there for every input that runs after this
    // function has returned.
    static QCoreApplication app(*argc, *argv);
    for (const auto& t : zcv::fuzz::fuzzTargets()) {
        if (std::strcmp(t.name, ZCV_FUZZ_TARGET) == 0) {
            target = &t;
        }
    }
    // A target name with no entry in the table stops the program here, before any input could be
    // run through a null pointer.
    if (!target) {
        std::fprintf(stderr, "No fuzz target named %s\n", ZCV_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target->run(QByteArrayView(data, qsizetype(size)));
    return 0;
}
