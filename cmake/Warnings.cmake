# Warnings every target of ours compiles with. The build stays free of them.
add_library(zcv_warnings INTERFACE)
target_compile_options(zcv_warnings INTERFACE
    -Wall -Wextra          # the common set
    -Wpedantic             # no compiler extensions by accident
    -Wshadow               # a local hiding a member is a classic source of protocol bugs
    -Wnon-virtual-dtor)    # every seam is an interface with virtual functions
