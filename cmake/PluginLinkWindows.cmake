# The plugin as a Windows DLL: a module-definition file names the only two exports (without one,
# ld would export every symbol), and the C and C++ runtimes and winpthreads are linked in, so the
# DLL imports nothing but system DLLs. Stripped in Release.
function(fractalume_link_plugin target)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/source/plugin/exports.def)
    target_link_options(${target} PRIVATE
        -static
        -static-libgcc
        -static-libstdc++
        -Wl,--no-undefined
        $<$<CONFIG:Release,MinSizeRel>:-s>
    )
endfunction()
