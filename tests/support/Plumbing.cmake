# test_plumbing: the scoped environment switches (the plugin's program path among them), scratch
# folders and Mesa's shader replacement, with no GoogleTest in them. The tests reach them through
# test_support; the benchmarks and the fuzzer, which may be built without the tests, link them
# directly. Included from the top level whenever any of the three is built.
add_library(test_plumbing STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ScopedEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScratchFolder.cpp
)
if(WIN32)
    target_sources(test_plumbing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EnvironmentVariableWin32.cpp)
else()
    target_sources(test_plumbing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EnvironmentVariablePosix.cpp)
endif()
fractalume_expose_headers(test_plumbing PUBLIC
    tests/support/ScopedEnvironment.h
    tests/support/ScratchFolder.h
)
target_link_libraries(test_plumbing PRIVATE fractalume_warnings)
