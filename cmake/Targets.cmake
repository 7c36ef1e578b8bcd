# q7_library(<name> [USES <target>...] [LIBRARIES <pkg-config module>...] [THREADED])
#
# A static library of the sources below the current folder, and <name>-tests of those in its tests/ folder.
# USES names our own targets; LIBRARIES are private to the sources. THREADED also runs the tests under ThreadSanitizer.
function(q7_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "" "USES;LIBRARIES")

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp *.hpp)
    set(test_sources ${sources})
    list(FILTER test_sources INCLUDE REGEX "(^|/)tests/.*\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "(^|/)(tests/|main\\.cpp$)")

    q7_find_libraries(${arg_LIBRARIES})
    list(TRANSFORM arg_LIBRARIES PREPEND PkgConfig::)

    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_LIBRARIES})

    if(BUILD_TESTING AND test_sources)
        add_executable(${name}-tests ${test_sources})
        target_link_libraries(${name}-tests PRIVATE ${name} q7-test-support GTest::gmock_main ${arg_LIBRARIES})
        # What is tested is optimised; optimising the tests themselves would double the time that a release takes to build.
        target_compile_options(${name}-tests PRIVATE $<$<CONFIG:Release>:-O0>)
        add_test(NAME ${name} COMMAND ${name}-tests --gtest_brief=1)
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
        if(KVN_SANITIZERS MATCHES "thread")
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
        endif()
        if(arg_THREADED)
            set_tests_properties(${name} PROPERTIES LABELS threaded)
            add_dependencies(threaded-tests ${name}-tests)
        endif()
    endif()
endfunction()

# A library of components/. Its arguments are those of q7_library; it may use only components of the layers below it.
function(q7_component name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "" "USES;LIBRARIES")
    foreach(used IN LISTS arg_USES)
        if(NOT used IN_LIST Q7_LOWER_COMPONENTS)
            message(FATAL_ERROR "${name} may not use ${used}, which is not in a layer below it")
        endif()
    endforeach()
    q7_library(${ARGV})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/components)
    set_property(GLOBAL APPEND PROPERTY Q7_COMPONENTS ${name})
endfunction()

add_custom_target(threaded-tests)
