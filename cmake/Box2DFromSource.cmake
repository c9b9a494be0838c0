# Box2D built with the game from its own source tree (BV_BOX2D_SOURCE: Box2D 2.4.1 as
# Debian ships it, e.g. the tree tools/web.sh unpacks into build-web/deps/src/box2d/tree),
# instead of the system's shared library, under the same target name.
#
# Box2D's step is most of a tick, and the shared library pays for being one: every call
# between its own functions goes through the PLT and none of them can be inlined into
# another (semantic interposition). Static, at -O3, with interposition off and optimised
# across its files at link time, it does the same work in fewer instructions. Nothing here
# may change a result: no -ffast-math, no -march, and contraction into fused multiply-adds
# switched off outright, so that a flag added later for the whole build cannot bring it in.
# tools/test.sh and bench/ run the same either way.
if(NOT EXISTS "${BV_BOX2D_SOURCE}/include/box2d/box2d.h" OR NOT EXISTS "${BV_BOX2D_SOURCE}/src/dynamics/b2_world.cpp")
  message(FATAL_ERROR "BV_BOX2D_SOURCE (${BV_BOX2D_SOURCE}) holds no Box2D 2.4 source tree")
endif()
file(GLOB _bv_box2d_src CONFIGURE_DEPENDS
  ${BV_BOX2D_SOURCE}/src/collision/*.cpp ${BV_BOX2D_SOURCE}/src/common/*.cpp
  ${BV_BOX2D_SOURCE}/src/dynamics/*.cpp ${BV_BOX2D_SOURCE}/src/rope/*.cpp)
add_library(bv_box2d STATIC ${_bv_box2d_src})
target_include_directories(bv_box2d SYSTEM PUBLIC ${BV_BOX2D_SOURCE}/include PRIVATE ${BV_BOX2D_SOURCE}/src)
target_compile_options(bv_box2d PRIVATE -O3 -fno-semantic-interposition -ffp-contract=off -w)
set_target_properties(bv_box2d PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Link-time optimisation across Box2D's own files (its distance and impact routines inlined
# into the solver's loops); only Box2D's objects carry it, each program that links them
# finishing the job at its link.
include(CheckIPOSupported)
check_ipo_supported(RESULT _bv_box2d_lto OUTPUT _bv_box2d_lto_why LANGUAGES CXX)
if(_bv_box2d_lto)
  set_target_properties(bv_box2d PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  target_link_options(bv_box2d INTERFACE -flto=auto -O3)
else()
  message(STATUS "Box2D without link-time optimisation: ${_bv_box2d_lto_why}")
endif()
add_library(box2d::box2d ALIAS bv_box2d)
