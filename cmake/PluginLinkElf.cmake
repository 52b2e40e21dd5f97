# The plugin as an ELF shared object (Linux): a version script keeps every symbol but the two
# entry points local, and every reference must resolve inside the library.
function(fractalume_link_plugin target)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/source/plugin/exports.map)
    target_link_options(${target} PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/source/plugin/exports.map
        -Wl,--exclude-libs,ALL
    )
    # Except in a fuzz build: clang links the sanitizer and fuzzer runtimes into the fuzzer
    # executable only, which resolves them when it loads the plugin.
    if(NOT FRACTALUME_BUILD_FUZZ)
        target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,-z,defs)
    endif()
endfunction()
