# ZCV_SANITIZE: the whole build under AddressSanitizer (with its leak check) and
# UndefinedBehaviorSanitizer, for a second run of the test suite in a build folder of its own
# (scripts/test.sh uses build-asan). The first UBSan finding ends the program, so that a test
# cannot pass over one.
option(ZCV_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# ZCV_FUZZ (clang only): the same sanitizers plus libFuzzer's coverage, and the fuzz programs of
# tests/fuzz (scripts/fuzz.sh builds them in build-fuzz).
option(ZCV_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)

set(ZCV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
# -Og and line tables only: the build takes a third of the time it takes at the build type's -O2
# with full debug information, and a report still names file and line.
set(ZCV_SANITIZER_BUILD_FLAGS -Og -g1)
if(ZCV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZCV_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options(${ZCV_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(${ZCV_SANITIZER_FLAGS})
elseif(ZCV_SANITIZE)
    add_compile_options(${ZCV_SANITIZER_FLAGS} ${ZCV_SANITIZER_BUILD_FLAGS})
    add_link_options(${ZCV_SANITIZER_FLAGS})
endif()
