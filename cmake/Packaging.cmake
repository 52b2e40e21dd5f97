# The Debian package of the command and the plugin, made by CPack's DEB generator from the
# install rules (cmake/Install.cmake). scripts/package configures a Release build with
# -DCMAKE_INSTALL_PREFIX=/usr and runs `cpack -G DEB` in it. The package holds the components
# plugin and tool, and frei0r when the build has the frei0r module; SOURCE_DATE_EPOCH, when set,
# fixes every timestamp in it.
if(NOT UNIX OR APPLE OR NOT TARGET fractalume)
    return()
endif()

set(FRACTALUME_PACKAGE_MAINTAINER "The Fractalume developers <fractalume@users.noreply.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(fractalume_package_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/fractalume)
set(fractalume_debian_revision 1)

# <datadir>/doc/fractalume, with the command: the licence as Debian keeps it (copyright), the licences of the code
# linked in, and a Debian changelog entry for this version, compressed as dpkg expects (gzip -9n:
# no name or time in the header, so the bytes depend on the text alone).
set(fractalume_debian_dir ${PROJECT_BINARY_DIR}/debian-doc)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE fractalume_license_text)
# The licence text without its title, each line indented and blank ones as " .".
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) [^\n]*\n\n)?" "" fractalume_license_body
       "${fractalume_license_text}")
string(STRIP "${fractalume_license_body}" fractalume_license_body)
string(REPLACE "\n\n" "\n.\n" fractalume_license_body "${fractalume_license_body}")
string(REPLACE "\n" "\n " fractalume_license_body "${fractalume_license_body}")
file(WRITE ${fractalume_debian_dir}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Fractalume\n"
     "Comment: The code of other projects linked into the command and the plugin, with its\n"
     " licences, is listed in /usr/share/doc/fractalume/THIRD-PARTY.md.\n\n"
     "Files: *\n"
     "Copyright: 2026 The Fractalume developers\n"
     "License: ${FRACTALUME_LICENSE_SPDX}\n ${fractalume_license_body}\n")
# SOURCE_DATE_EPOCH, when set, is the date.
string(TIMESTAMP fractalume_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${fractalume_debian_dir}/changelog.Debian
     "fractalume (${PROJECT_VERSION}-${fractalume_debian_revision}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}; what it holds is in CHANGELOG.md of the source.\n\n"
     " -- ${FRACTALUME_PACKAGE_MAINTAINER}  ${fractalume_changelog_date}\n")
execute_process(COMMAND gzip -9nf ${fractalume_debian_dir}/changelog.Debian RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${fractalume_debian_dir}/changelog.Debian")
endif()
# A short README: what the package holds, the frei0r filter's name and parameter order, and the
# README's parameter table.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/packaging/parameter-table ${PROJECT_SOURCE_DIR}/README.md
                OUTPUT_VARIABLE PARAMETER_TABLE RESULT_VARIABLE tabled)
if(NOT tabled EQUAL 0)
    message(FATAL_ERROR "packaging/parameter-table failed on README.md")
endif()
string(REGEX REPLACE "\n$" "" PARAMETER_TABLE "${PARAMETER_TABLE}")
set(VERSION ${PROJECT_VERSION})
set(BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(PLUGIN_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/fractalume)
set(FREI0R_DIR ${CMAKE_INSTALL_PREFIX}/lib/frei0r-1)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.deb.in ${fractalume_debian_dir}/README @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md
                                                               ${PROJECT_SOURCE_DIR}/packaging/parameter-table)
install(FILES ${fractalume_debian_dir}/copyright ${fractalume_debian_dir}/changelog.Debian.gz
              ${fractalume_debian_dir}/README ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md
        DESTINATION ${fractalume_package_doc_dir} COMPONENT tool)

set(CPACK_PACKAGE_NAME fractalume)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fractalume developers")
set(CPACK_PACKAGE_CONTACT ${FRACTALUME_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time video effect (FFGL 2.2 plugin) and its command-line host")
set(CPACK_PACKAGE_DESCRIPTION
    "Fractalume is a real-time video effect for live-video mixers: an FFGL 2.2\n"
    "effect plugin with one video input and fifteen parameters (beat zoom,\n"
    "sliding bars, a fly-eye lens, ripple rings, a tile shuffle, Voronoi cell\n"
    "spin, a radial blur with a hue turn, and feedback trails).\n"
    "\n"
    "This package holds the plugin and the fractalume command, which runs any\n"
    "FFGL 2 effect plugin as a host does: it renders stills, sequences and\n"
    "videos through it, plays it live in a window with a slider per parameter,\n"
    "and checks that a plugin answers the FFGL requests as hosts rely on. It\n"
    "needs no GPU and no display: it draws with Mesa's software renderer in a\n"
    "headless EGL context; only the preview window needs X.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL plugin tool)
if(TARGET fractalume_frei0r)
    list(APPEND CPACK_COMPONENTS_ALL frei0r)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\n"
           "It also holds the effect as a frei0r filter module (fractalume.so), for\n"
           "video programs that load frei0r filters, such as ffmpeg, melt, GStreamer,\n"
           "Kdenlive and Shotcut (with the descriptions those two editors list it by).")
endif()
# The OBS module: OBS brings libobs, so the module is not linked to it and the package does not
# pull OBS in (obs/CMakeLists.txt).
if(TARGET fractalume_obs)
    list(APPEND CPACK_COMPONENTS_ALL obs)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\n"
           "With OBS Studio installed, the effect is also an OBS video filter\n"
           "(\"Fractalume\"), drawn in OBS's own OpenGL renderer.")
    set(CPACK_DEBIAN_PACKAGE_ENHANCES "obs-studio")
endif()
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${fractalume_debian_revision})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The command and the frei0r module draw in a headless EGL context, which they open at run time
# (so dpkg-shlibdeps cannot see it): GLVND's libegl1, Mesa's EGL and Mesa's drivers, whose software renderer
# (llvmpipe) needs no GPU; without them no context can be had at all.
# fractalume-x11 (the preview and --gl glx) is left out of the worked-out Depends: its X
# libraries, and Xvfb for drawing without a display, are Recommends. Videos go through ffmpeg.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libegl-mesa0, libgl1-mesa-dri")
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackagingShlibdeps.cmake.in ${PROJECT_BINARY_DIR}/PackagingShlibdeps.cmake
               @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackagingShlibdeps.cmake)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglfw3, libx11-6, libglx0, libgl1, xvfb, ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
