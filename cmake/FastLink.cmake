# LLVM's lld links the test programs several times faster than the default linker; used when it
# is there (scripts/common.sh installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZCV_HAVE_LLD)
if(ZCV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
