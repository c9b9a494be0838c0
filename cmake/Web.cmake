# The web build (Emscripten): the libraries come from tools/web.sh's cache, built for wasm from
# Debian's sources, under the same target names the desktop build finds through pkg-config and
# CMake, so the engine's and the game's CMake files need no second spelling.
set(BV_WEB_PREFIX "" CACHE PATH "Where tools/web.sh installed the web libraries")
if(NOT EXISTS "${BV_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "BV_WEB_PREFIX (${BV_WEB_PREFIX}) holds no web libraries: build with tools/web.sh")
endif()

include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Exceptions stay catchable, as on the desktop (a script's bad number is reported, not fatal).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(bv_web_lib target file)
  cmake_parse_arguments(L "" "" "INCLUDE;LINK;DEFS" ${ARGN})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${BV_WEB_PREFIX}/lib/${file}")
  set(_inc "${BV_WEB_PREFIX}/include")
  foreach(_i ${L_INCLUDE})
    list(APPEND _inc "${BV_WEB_PREFIX}/include/${_i}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_inc}"
    INTERFACE_LINK_LIBRARIES "${L_LINK}" INTERFACE_COMPILE_DEFINITIONS "${L_DEFS}")
endfunction()

bv_web_lib(bv_web_zlib libz.a)
add_library(ZLIB::ZLIB ALIAS bv_web_zlib)
bv_web_lib(SDL2::SDL2 libSDL2.a INCLUDE SDL2)
bv_web_lib(bv_web_freetype libfreetype.a INCLUDE freetype2 LINK bv_web_zlib)
bv_web_lib(SDL2_ttf::SDL2_ttf libSDL2_ttf.a INCLUDE SDL2 LINK "SDL2::SDL2;bv_web_freetype")
bv_web_lib(box2d::box2d libbox2d.a)
bv_web_lib(PkgConfig::SPNG libspng.a LINK bv_web_zlib DEFS SPNG_STATIC)
bv_web_lib(PkgConfig::SQLITE3 libsqlite3.a)

# Header-only libraries: Debian's headers, copied beside the others by tools/web.sh.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json glm::glm PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BV_WEB_PREFIX}/include")
# OpenAL and GL come with Emscripten: WebGL 2 is the GL ES 3.00 the renderer speaks.
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_LIBRARIES openal)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
