# Build helpers shared by every folder of the project.

# Warnings for the project's own targets. -Werror is switched on in CI
# (ZELNOR_WERROR) so that a warning fails the submission, not a local build.
add_library(zelnor_warnings INTERFACE)
target_compile_options(zelnor_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic>
    # GCC 12 at -O3 reports -Wrestrict falsely on std::string concatenation (GCC bug 105651).
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
    $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${ZELNOR_WERROR}>>:-Werror>)

# zelnor_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <VAR=value...>])
# Builds one GoogleTest program from the given sources and registers each of
# its test cases with CTest.
function(zelnor_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main zelnor_warnings)
    target_compile_definitions(${name} PRIVATE ZELNOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
