# Running the Windows build's tests on the build machine: CTest starts every test executable
# through scripts/wine-run (the emulator), in a Wine prefix of the build tree's own (wine-prefix/,
# never in git). Wine's GL draws through GLX, so the tests need an X display, 24 bits deep.
#
# The prefix is made at build time, not by a test: GoogleTest's discovery runs the executables
# before any test does, and a cold prefix takes longer to make than discovery waits.
find_program(FRACTALUME_WINE_EXECUTABLE wine REQUIRED)
find_program(FRACTALUME_WINESERVER_EXECUTABLE wineserver REQUIRED PATHS /usr/lib/wine)

set(FRACTALUME_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(FRACTALUME_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${FRACTALUME_WINE_PREFIX} WINE=${FRACTALUME_WINE_EXECUTABLE}
    WINESERVER=${FRACTALUME_WINESERVER_EXECUTABLE} ${FRACTALUME_WINE_RUN})

add_custom_command(
    OUTPUT ${FRACTALUME_WINE_PREFIX}/.made
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${FRACTALUME_WINE_PREFIX} WINE=${FRACTALUME_WINE_EXECUTABLE}
            WINESERVER=${FRACTALUME_WINESERVER_EXECUTABLE} ${FRACTALUME_WINE_RUN} --make-prefix
    COMMAND ${CMAKE_COMMAND} -E touch ${FRACTALUME_WINE_PREFIX}/.made
    DEPENDS ${FRACTALUME_WINE_RUN}
    COMMENT "Making the Wine prefix for the tests"
    VERBATIM
)
add_custom_target(wine_prefix ALL DEPENDS ${FRACTALUME_WINE_PREFIX}/.made)
