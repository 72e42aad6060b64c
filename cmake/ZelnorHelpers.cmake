# Build helpers shared by every folder of the project.

# Warnings for the project's own targets. -Werror is switched on in CI
# (ZELNOR_WERROR) so that a warning fails the submission, not a local build.
add_library(zelnor_warnings INTERFACE)
target_compile_options(zelnor_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic>
    # GCC 12 at -O3 reports -Wrestrict falsely on std::string concatenation (GCC bug 105651).
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
    $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${ZELNOR_WERROR}>>:-Werror>)

# zelnor_links_shared_cxx(<target> <variable>)
# Sets <variable> to TRUE when <target> links, directly or through the libraries it links,
# a shared C++ library of another project (oneTBB, Qt): such a program must share that
# library's libstdc++.so rather than carry its own copy.
function(zelnor_links_shared_cxx target variable)
    set(pending ${target})
    set(seen)
    set(found FALSE)
    while(pending AND NOT found)
        list(POP_FRONT pending item)
        if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(item ${CMAKE_MATCH_1})
        endif()
        if(item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^(TBB|Qt6)::")
            set(found TRUE)
            break()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        endif()
        get_target_property(type ${item} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${item} LINK_LIBRARIES)
            if(direct)
                list(APPEND pending ${direct})
            endif()
        endif()
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND pending ${interface})
        endif()
    endwhile()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()

# zelnor_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <VAR=value...>]
#                 [LABELS <labels...>])
# Builds one GoogleTest program from the given sources and registers each of
# its test cases with CTest. A parameterised case is named by its name generator, not
# by a print of its value (NO_PRETTY_VALUES). The labels ntthal, ecoli and workflow (the
# long comparisons with Primer3's ntthal and on the E. coli genome, the Snakemake
# workflow's runs) keep a test out of the default run: ctest --preset long runs them.
function(zelnor_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main zelnor_warnings)
    target_compile_definitions(${name} PRIVATE ZELNOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
    # ctest starts a test program once per test case, some 650 times a run: with the C++
    # runtime linked in, a start no longer binds libstdc++'s symbols (4.3 ms to 2.9 ms of
    # task-clock for input_tests). Not beside a shared C++ library, nor under the
    # sanitizers, whose runtime replaces the allocation operators of the shared one.
    zelnor_links_shared_cxx(${name} shared_cxx)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT shared_cxx
       AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
        target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    # Only the properties given: gtest_discover_tests writes them out as a list, from
    # which an empty value would drop and shift the names after it.
    if(ARG_ENVIRONMENT AND ARG_LABELS)
        set(properties PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" LABELS "${ARG_LABELS}")
    elseif(ARG_ENVIRONMENT)
        set(properties PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    elseif(ARG_LABELS)
        set(properties PROPERTIES LABELS "${ARG_LABELS}")
    else()
        set(properties)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${properties})
endfunction()

# zelnor_test_costs(<test> <seconds> [<test> <seconds>...])
# The long tests of this folder, by their time on one core: ctest starts the costliest
# first, so that under --parallel the run does not end on one long test started last. A
# build that has run its tests once orders them by its own measured times instead (ctest's
# CTestCostData.txt); these figures order a fresh build's first run. Called after the
# folder's zelnor_add_test, whose discovered tests the file sets.
function(zelnor_test_costs)
    set(costs "")
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs test seconds)
        string(APPEND costs "set_tests_properties([=[${test}]=] PROPERTIES COST ${seconds})\n")
    endwhile()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/zelnor_test_costs.cmake)
    file(WRITE ${file} "${costs}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# zelnor_add_corpus_replay(<program> SOURCE <fuzz target source> CORPUS <folder of fuzz/corpus>
#                          TEST <test name> LIBS <targets...>)
# A fuzz target linked against the replaying main() (fuzz/replay_main.cpp) and run on every
# file of its seed corpus as one test, so that each target builds and its checks hold in
# every test run, not only under clang. A target's checks abort on a failure.
function(zelnor_add_corpus_replay name)
    cmake_parse_arguments(ARG "" "SOURCE;CORPUS;TEST" "LIBS" ${ARGN})
    add_executable(${name} ${PROJECT_SOURCE_DIR}/fuzz/${ARG_SOURCE}
                           ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zelnor_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
    file(GLOB corpus CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${ARG_CORPUS}/*)
    if(NOT corpus)
        message(FATAL_ERROR "fuzz/corpus/${ARG_CORPUS} holds no seeds for ${ARG_TEST}")
    endif()
    add_test(NAME ${ARG_TEST} COMMAND ${name} ${corpus})
endfunction()
