# cmake -DSOURCE_DIR=... -DOUTPUT=... [-DFIXED_REVISION=...] -P SourceRevision.cmake
# Writes OUTPUT, a source file that defines zcv::sourceRevision(): FIXED_REVISION when given,
# else what git says of SOURCE_DIR (commit, "-dirty" for uncommitted changes), else "". The file
# is rewritten only when its text changes.
set(revision "${FIXED_REVISION}")
if(revision STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
            OUTPUT_VARIABLE revision
            RESULT_VARIABLE failed
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        if(failed)
            set(revision "")
        endif()
    endif()
endif()
# A tag name may hold characters that end a C string.
string(REPLACE "\\" "\\\\" revision "${revision}")
string(REPLACE "\"" "\\\"" revision "${revision}")

set(text "// Made by cmake/SourceRevision.cmake at build time.\n#include \"version/VersionReport.h\"\n\nconst char* zcv::sourceRevision()\n{\n    return \"${revision}\";\n}\n")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
