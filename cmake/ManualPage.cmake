# The manual page fractalume(1), made at build time from the built command's own help by help2man
# (tools/fractalume/manual/make-manual-page), so that it cannot drift from it; installed with the
# command (component tool) in <mandir>/man1/. Not in the sanitizer builds, which install nothing
# (and whose command reports at exit what the sanitizers found).
if(NOT UNIX OR APPLE OR CMAKE_CROSSCOMPILING OR NOT TARGET fractalume OR FRACTALUME_SANITIZE
   OR FRACTALUME_SANITIZE_THREAD)
    return()
endif()
find_program(FRACTALUME_HELP2MAN help2man)
if(NOT FRACTALUME_HELP2MAN)
    message(STATUS "no manual page: help2man is not installed (scripts/setup-deps installs it)")
    return()
endif()

set(manual_folder ${PROJECT_SOURCE_DIR}/tools/fractalume/manual)
set(manual_page ${PROJECT_BINARY_DIR}/man/fractalume.1.gz)
add_custom_command(
    OUTPUT ${manual_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${manual_folder}/make-manual-page $<TARGET_FILE:fractalume> ${PROJECT_VERSION}
            ${manual_folder}/fractalume.h2m ${manual_page}
    DEPENDS fractalume ${manual_folder}/make-manual-page ${manual_folder}/fractalume.h2m
    COMMENT "Writing the manual page fractalume(1)"
    VERBATIM)
add_custom_target(fractalume_manual_page ALL DEPENDS ${manual_page})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
