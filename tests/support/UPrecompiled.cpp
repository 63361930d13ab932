// The one unit of zarno_test_pch and zarno_qt_test_pch (tests/CMakeLists.txt):
// they exist for the precompiled header that the test programs reuse.
