# bv_module(NAME DIRS d1 [d2...] [EXCLUDE f1...] PUBLIC libs... PRIVATE libs...): a static
# library from every .cpp directly in the listed folders but the EXCLUDEd ones (paths as
# d1/file.cpp). New source files are picked up at the next build (CONFIGURE_DEPENDS), so
# adding a concept to a module needs no edit here.
function(bv_module name)
  cmake_parse_arguments(M "" "" "DIRS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  set(_src)
  foreach(_d ${M_DIRS})
    file(GLOB _s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}/*.cpp)
    list(APPEND _src ${_s})
  endforeach()
  foreach(_x ${M_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(NOT _src)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${M_PUBLIC})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE} bv_warnings)
endfunction()

# Seconds one test may run before ctest stops it and counts it failed: a hung test would
# otherwise hold the whole run until CI's own limit. The slowest test runs in well under a
# tenth of it; the sanitizer build runs several times slower.
if(BV_SANITIZE)
  set(BV_TEST_TIMEOUT 900 CACHE STRING "Seconds one test may run before ctest stops it")
else()
  set(BV_TEST_TIMEOUT 120 CACHE STRING "Seconds one test may run before ctest stops it")
endif()

# What every test runs under: off the screen and the speakers, whether ctest is run by hand,
# by a script or through a preset. A test that needs a display sets its own.
set(BV_TEST_ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")

# bv_test_defaults(): gives every test of the calling folder so far the test environment,
# and the timeout unless it has one of its own. Called at the end of a folder's tests.
function(bv_test_defaults)
  get_directory_property(_tests TESTS)
  foreach(_t ${_tests})
    set_property(TEST ${_t} APPEND PROPERTY ENVIRONMENT ${BV_TEST_ENVIRONMENT})
    get_test_property(${_t} TIMEOUT _timeout)
    if(NOT _timeout)
      set_tests_properties(${_t} PROPERTIES TIMEOUT ${BV_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

# bv_test(NAME DIR LIBS...): one GoogleTest executable from every .cpp in DIR.
function(bv_test name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main bv_warnings)
  target_compile_definitions(${name} PRIVATE BV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${BV_TEST_ENVIRONMENT}" TIMEOUT ${BV_TEST_TIMEOUT})
endfunction()
