# Each area of the tree is one static library made of every source below its
# folder, so adding a file needs no edit here. Sub-folders that form an area of
# their own are left out with EXCLUDE.
function(kestrune_library name dir)
    cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hh ${dir}/*.qrc)
    foreach(excluded ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${dir}/${excluded}/")
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# A test case's time under CTest; the sanitizers slow the code several times.
# Each case carries its program's name as its label, so that a run can be
# narrowed to some programs (ctest -L).
if(KESTRUNE_SANITIZE OR KESTRUNE_TSAN)
    set(KESTRUNE_TEST_TIMEOUT 600)
else()
    set(KESTRUNE_TEST_TIMEOUT 120)
endif()

# One test program per area: every *.cpp in the folder, run by CTest one test
# case at a time on the offscreen display in a temporary root.
function(kestrune_test name dir)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE kestrune_test_support ${ARG_LINK})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${KESTRUNE_TEST_TIMEOUT} LABELS ${name})
endfunction()

# A test program for a core library without Qt: plain GoogleTest, one test
# case at a time under CTest.
function(kestrune_core_test name dir)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    add_executable(${name} ${sources})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LINK})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${KESTRUNE_TEST_TIMEOUT} LABELS ${name})
endfunction()
