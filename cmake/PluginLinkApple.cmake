# The plugin as a macOS bundle (QIRVFractalume.bundle), the form macOS hosts load, with its
# Info.plist and an exported-symbols list of the two entry points. Written for Apple's clang and
# linker; not built or tested on the machines this project is developed on.
function(fractalume_link_plugin target)
    set_target_properties(${target} PROPERTIES
        BUNDLE TRUE
        BUNDLE_EXTENSION bundle
        MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/source/plugin/Info.plist.in
        MACOSX_BUNDLE_BUNDLE_NAME QIRVFractalume
        MACOSX_BUNDLE_EXECUTABLE_NAME QIRVFractalume
        MACOSX_BUNDLE_GUI_IDENTIFIER org.fractalume.QIRVFractalume
        MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
        MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
    )
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/source/plugin/exports.apple)
    target_link_options(${target} PRIVATE -Wl,-exported_symbols_list,${PROJECT_SOURCE_DIR}/source/plugin/exports.apple)
    # The OpenGL framework is deprecated on macOS but still the only GL there is.
    target_compile_definitions(${target} PRIVATE GL_SILENCE_DEPRECATION)
endfunction()
