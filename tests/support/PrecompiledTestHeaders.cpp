// Empty on purpose: the tests' precompiled headers are made while compiling this file
// (tests/CMakeLists.txt, zcv_add_test).
