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

# fractalume_glad_egl: the EGL loader, generated the same way, for contexts that need no display
# (the frei0r module's). EGL 1.5 and the extensions that find a display without a window system:
# Mesa's surfaceless platform, or an EGL device; glad opens the system's libEGL at run time.
if(NOT WIN32 AND NOT APPLE)
    set(fractalume_glad_egl_dir ${PROJECT_BINARY_DIR}/glad-egl)
    set(fractalume_glad_egl_outputs
        ${fractalume_glad_egl_dir}/src/egl.c
        ${fractalume_glad_egl_dir}/include/glad/egl.h
        ${fractalume_glad_egl_dir}/include/EGL/eglplatform.h
        ${fractalume_glad_egl_dir}/include/KHR/khrplatform.h
    )
    set(fractalume_egl_extensions
        EGL_EXT_platform_base EGL_MESA_platform_surfaceless EGL_EXT_platform_device EGL_EXT_device_base
        EGL_EXT_device_enumeration EGL_EXT_device_query EGL_KHR_create_context EGL_KHR_surfaceless_context
        EGL_KHR_no_config_context)
    list(JOIN fractalume_egl_extensions "," fractalume_egl_extension_list)
    add_custom_command(
        OUTPUT ${fractalume_glad_egl_outputs}
        COMMAND ${FRACTALUME_GLAD_EXECUTABLE} --quiet --reproducible --api egl=1.5
                --extensions=${fractalume_egl_extension_list} --out-path ${fractalume_glad_egl_dir} c --loader
        COMMENT "Generating the EGL loader with glad"
        VERBATIM
    )
    add_library(fractalume_glad_egl STATIC ${fractalume_glad_egl_outputs})
    target_include_directories(fractalume_glad_egl SYSTEM PUBLIC ${fractalume_glad_egl_dir}/include)
    # The native window types stay opaque: nothing here hands EGL an X11 window.
    target_compile_definitions(fractalume_glad_egl PUBLIC EGL_NO_X11)
    target_link_libraries(fractalume_glad_egl PUBLIC ${CMAKE_DL_LIBS})
    set_target_properties(fractalume_glad_egl PROPERTIES
        C_VISIBILITY_PRESET hidden
        POSITION_INDEPENDENT_CODE ON
    )
endif()
