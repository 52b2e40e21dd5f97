# fractalume_glad: the OpenGL loader, generated at build time by glad 2 (Debian's python3-glad)
# from the registry the package ships (--reproducible: nothing is fetched). OpenGL up to 4.1 in
# the compatibility profile, which also declares everything a core-profile context offers; no
# extensions, as nothing here calls one.
#
# A static library, so each library or program that links it has its own entry-point table: the
# plugin's copy is resolved by the plugin for the host's context and never seen by the host.
# Its symbols are hidden; the plugin's export list keeps them out of its dynamic table too.
find_program(FRACTALUME_GLAD_EXECUTABLE glad REQUIRED)

set(fractalume_glad_dir ${PROJECT_BINARY_DIR}/glad)
set(fractalume_glad_outputs
    ${fractalume_glad_dir}/src/gl.c
    ${fractalume_glad_dir}/include/glad/gl.h
    ${fractalume_glad_dir}/include/KHR/khrplatform.h
)
add_custom_command(
    OUTPUT ${fractalume_glad_outputs}
    COMMAND ${FRACTALUME_GLAD_EXECUTABLE} --quiet --reproducible --api gl:compatibility=4.1 --extensions=
            --out-path ${fractalume_glad_dir} c --loader
    COMMENT "Generating the OpenGL loader with glad"
    VERBATIM
)
add_library(fractalume_glad STATIC ${fractalume_glad_outputs})
target_include_directories(fractalume_glad SYSTEM PUBLIC ${fractalume_glad_dir}/include)
set_target_properties(fractalume_glad PROPERTIES
    C_VISIBILITY_PRESET hidden
    POSITION_INDEPENDENT_CODE ON
)
target_link_libraries(fractalume_glad PUBLIC ${CMAKE_DL_LIBS})
