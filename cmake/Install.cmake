# The install layout, declared once (GNUInstallDirs). Components:
#   plugin  the FFGL plugin alone:  <libdir>/fractalume/QIRVFractalume.so (or .dll)
#   tool    the fractalume command: <bindir>/fractalume, and <libdir>/fractalume/fractalume-x11
#   frei0r  the frei0r module, when the build has it (its own rule): lib/frei0r-1/fractalume.so
#   cmake --install build --component plugin --prefix ~/.local
# Every binary is installed stripped, whichever component is asked for.

set(FRACTALUME_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/fractalume)
# The installed command finds the installed plugin relative to its own folder, so the installed
# tree works under any prefix (or unpacked from a package anywhere).
file(RELATIVE_PATH FRACTALUME_PLUGIN_DIR_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/fractalume)

# Before any folder's rules, so that it holds for all of them.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" ALL_COMPONENTS)

# The rules for the targets once every folder has made its own.
function(fractalume_install_rules)
    install(TARGETS QIRVFractalume
        LIBRARY DESTINATION ${FRACTALUME_PLUGIN_INSTALL_DIR} COMPONENT plugin
        RUNTIME DESTINATION ${FRACTALUME_PLUGIN_INSTALL_DIR} COMPONENT plugin)
    if(TARGET fractalume)
        install(TARGETS fractalume RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
        # What fractalume hands the preview and GLX to, beside the plugin it also finds there.
        install(TARGETS fractalume-x11 RUNTIME DESTINATION ${FRACTALUME_PLUGIN_INSTALL_DIR} COMPONENT tool)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL fractalume_install_rules)
