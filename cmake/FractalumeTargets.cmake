# Helpers shared by every CMakeLists.txt in the tree.

# fractalume_expose_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <path>...)
# Gives <target> an include root in the build tree that holds links to just the listed files or
# folders, each under its path from the repository root. Includes then read "host/Texture.h", and a
# header of a layer the target was not given is not there to be found, so the compiler keeps the
# layers apart. The links point into the source tree: an edited header needs no reconfigure.
function(fractalume_expose_headers target scope)
    set(root "${PROJECT_BINARY_DIR}/include-roots/${target}")
    # Made anew at each configure, so a folder or header no longer exposed does not linger. The
    # removal takes the links themselves, never what they point to.
    get_property(made GLOBAL PROPERTY FRACTALUME_INCLUDE_ROOTS_MADE)
    if(NOT target IN_LIST made)
        file(REMOVE_RECURSE "${root}")
        set_property(GLOBAL APPEND PROPERTY FRACTALUME_INCLUDE_ROOTS_MADE ${target})
    endif()
    foreach(path IN LISTS ARGN)
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${path}")
            message(FATAL_ERROR "${target}: no such header or folder: ${path}")
        endif()
        get_filename_component(parent "${root}/${path}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC COPY_ON_ERROR)
    endforeach()
    target_include_directories(${target} ${scope} "${root}")
endfunction()

# The project's warning flags, for every target built from its own sources (never for the code of
# other projects built here), as errors with FRACTALUME_WERROR.
add_library(fractalume_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(fractalume_warnings INTERFACE -Wall -Wextra $<$<BOOL:${FRACTALUME_WERROR}>:-Werror>)
    # GCC's flow analysis of libstdc++'s std::function inside std::regex misfires once the
    # sanitizers instrument it ("may be used uninitialized" in std_function.h): it stays a warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND (FRACTALUME_SANITIZE OR FRACTALUME_SANITIZE_THREAD))
        target_compile_options(fractalume_warnings INTERFACE -Wno-error=maybe-uninitialized)
    endif()
elseif(MSVC)
    target_compile_options(fractalume_warnings INTERFACE /W4 $<$<BOOL:${FRACTALUME_WERROR}>:/WX>)
endif()

# fractalume_needs_plugin(<target>): <target> loads the built plugin as a host does, from the path
# in FRACTALUME_PLUGIN, and is rebuilt after it.
function(fractalume_needs_plugin target)
    target_compile_definitions(${target} PRIVATE FRACTALUME_PLUGIN="$<TARGET_FILE:QIRVFractalume>")
    add_dependencies(${target} QIRVFractalume)
endfunction()

# fractalume_needs_command(<target>): <target> runs the built fractalume command (FRACTALUME_COMMAND).
function(fractalume_needs_command target)
    target_compile_definitions(${target} PRIVATE FRACTALUME_COMMAND="$<TARGET_FILE:fractalume>")
    add_dependencies(${target} fractalume)
endfunction()

# fractalume_plugin_code(<target>): compile flags for code that goes into a plugin library.
function(fractalume_plugin_code target)
    target_link_libraries(${target} PRIVATE fractalume_warnings)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # The clocks are float32 products, each rounded before it is added: no fused multiply-add.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
    if(FRACTALUME_BUILD_FUZZ)
        # Coverage counters, so the fuzzer sees which paths inside plugMain an input reached.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# fractalume_add_gtest(<target> LABEL <label> [TIMEOUT <seconds>] [TEST_PREFIX <prefix>]
#                      [PROPERTIES <name> <value>...])
# Registers the GoogleTest program <target> with CTest, one test per case, every case labelled
# <label>. The cases are listed when the tests run, not at build time, so a cross build lists them
# through its emulator (Wine, cmake/WineTests.cmake) as it runs them. One label only: CTest takes
# PROPERTIES as a flat list, so a list of labels would swallow the property after it.
function(fractalume_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;TEST_PREFIX" "PROPERTIES")
    if(NOT arg_LABEL OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "fractalume_add_gtest(${target}): a LABEL, and nothing it does not know")
    endif()
    target_link_libraries(${target} PRIVATE fractalume_warnings)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
    set(properties LABELS ${arg_LABEL})
    if(arg_TIMEOUT)
        list(APPEND properties TIMEOUT ${arg_TIMEOUT})
    endif()
    set(prefix)
    if(arg_TEST_PREFIX)
        set(prefix TEST_PREFIX ${arg_TEST_PREFIX})
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${FRACTALUME_DISCOVERY_TIMEOUT}
                         ${prefix} PROPERTIES ${properties} ${arg_PROPERTIES})
endfunction()

# How long GoogleTest's discovery may take to list a test program's cases (its default is 5 s).
# Under Wine a program can take longer than that just to start on a loaded machine, and a
# discovery that times out fails the whole CTest run.
set(FRACTALUME_DISCOVERY_TIMEOUT 60)
