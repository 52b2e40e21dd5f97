# The libraries of other projects that the host side builds on, each found once and handed to
# every folder as an imported target (their headers are system headers there):
#   stb::stb                 image files, and the font rasteriser of Dear ImGui (libstb-dev)
#   libdeflate::libdeflate   PNG compression (libdeflate-dev)
#   CLI11::CLI11             the command line of the fractalume command (libcli11-dev)
#   imgui::imgui             Dear ImGui, the preview's panel (libimgui-dev)
#   libexif::libexif         the EXIF orientation of the command's JPEG inputs (libexif-dev)
#   fractalume_imgui         its GLFW and OpenGL 3 backends, built here from the package's sources
# The plugin itself links none of them.
set(fractalume_host_built OFF)
if(FRACTALUME_BUILD_TOOLS OR FRACTALUME_BUILD_TESTS OR FRACTALUME_BUILD_BENCH OR FRACTALUME_BUILD_FUZZ)
    set(fractalume_host_built ON)
endif()

# fractalume_imported_library(<target> <library> <include dir>): an imported target for a
# library found by find_library and its headers found by find_path.
function(fractalume_imported_library target library include_dir)
    add_library(${target} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${library}"
                                               INTERFACE_INCLUDE_DIRECTORIES "${include_dir}")
endfunction()

# The Windows side of the host library writes no image files.
if(fractalume_host_built AND NOT WIN32)
    find_path(FRACTALUME_STB_INCLUDE_DIR NAMES stb_image.h PATH_SUFFIXES stb REQUIRED)
    find_library(FRACTALUME_STB_LIBRARY NAMES stb REQUIRED)
    fractalume_imported_library(stb::stb ${FRACTALUME_STB_LIBRARY} ${FRACTALUME_STB_INCLUDE_DIR})

    find_path(FRACTALUME_LIBDEFLATE_INCLUDE_DIR NAMES libdeflate.h REQUIRED)
    find_library(FRACTALUME_LIBDEFLATE_LIBRARY NAMES deflate REQUIRED)
    fractalume_imported_library(libdeflate::libdeflate ${FRACTALUME_LIBDEFLATE_LIBRARY}
                                ${FRACTALUME_LIBDEFLATE_INCLUDE_DIR})
endif()

if(FRACTALUME_BUILD_TOOLS)
    find_package(CLI11 2 CONFIG REQUIRED)
    find_package(glfw3 3.3 REQUIRED)

    find_path(FRACTALUME_LIBEXIF_INCLUDE_DIR NAMES libexif/exif-data.h REQUIRED)
    find_library(FRACTALUME_LIBEXIF_LIBRARY NAMES exif REQUIRED)
    fractalume_imported_library(libexif::libexif ${FRACTALUME_LIBEXIF_LIBRARY} ${FRACTALUME_LIBEXIF_INCLUDE_DIR})

    find_path(FRACTALUME_IMGUI_INCLUDE_DIR NAMES imgui.h PATH_SUFFIXES imgui REQUIRED)
    find_library(FRACTALUME_IMGUI_LIBRARY NAMES imgui REQUIRED)
    fractalume_imported_library(imgui::imgui ${FRACTALUME_IMGUI_LIBRARY} ${FRACTALUME_IMGUI_INCLUDE_DIR})
    # libimgui.a takes its font rasteriser and rectangle packer from libstb.
    set_target_properties(imgui::imgui PROPERTIES INTERFACE_LINK_LIBRARIES stb::stb)

    # Debian's libimgui-dev ships its GLFW and OpenGL 3 backends as example sources, not in the
    # library: they are built here as they come.
    find_path(FRACTALUME_IMGUI_BACKENDS_DIR NAMES imgui_impl_glfw.cpp imgui_impl_opengl3.cpp
              PATHS /usr/share/doc/libimgui-dev/examples/backends NO_DEFAULT_PATH REQUIRED)
    add_library(fractalume_imgui STATIC
        ${FRACTALUME_IMGUI_BACKENDS_DIR}/imgui_impl_glfw.cpp
        ${FRACTALUME_IMGUI_BACKENDS_DIR}/imgui_impl_opengl3.cpp
    )
    target_include_directories(fractalume_imgui SYSTEM PUBLIC ${FRACTALUME_IMGUI_INCLUDE_DIR}/backends)
    target_link_libraries(fractalume_imgui PUBLIC imgui::imgui glfw ${CMAKE_DL_LIBS})
    # The OpenGL 3 backend's loader of this version fills a 53-entry array of its union with 54
    # entry points; the 54th lands in the union's struct of 54 pointers, so memory is safe, but
    # UBSan's bounds check stops the program there.
    target_compile_options(fractalume_imgui PRIVATE -w $<$<BOOL:${FRACTALUME_SANITIZE}>:-fno-sanitize=bounds>)
endif()
