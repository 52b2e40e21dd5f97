# GoogleTest for a cross build, compiled for the target from the sources that Debian's googletest
# package installs.
set(FRACTALUME_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian: googletest)")
if(NOT EXISTS ${FRACTALUME_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest sources in ${FRACTALUME_GOOGLETEST_SOURCE}: install Debian's googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${FRACTALUME_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest 1.12 names its targets GTest::gtest and GTest::gtest_main itself.
# The Windows test programs get a main of our own in place of GoogleTest's: it ends the process so
# that Wine cannot kill it after its tests passed (see tests/support/WindowsTestMain.cpp).
if(WIN32)
    set_property(TARGET gtest_main PROPERTY SOURCES ${PROJECT_SOURCE_DIR}/tests/support/WindowsTestMain.cpp)
endif()
