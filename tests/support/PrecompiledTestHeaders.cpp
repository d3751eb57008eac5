// Empty on purpose: each test folder's precompiled headers are made while compiling this file
// (tests/CMakeLists.txt, zcv_add_test).
