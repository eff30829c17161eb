# SDL2 and SDL2_ttf compiled into the game from their Debian source packages
# (scripts/install-deps fetches them into third_party/src), so that SDL loads
# its window-system and sound back ends (X11, Wayland, PulseAudio, ALSA, ...)
# with dlopen when one is started. Debian's libSDL2 links every one of them:
# some sixty shared libraries mapped and relocated at every start, headless
# too, where none of them is used.
#
# Defines SDL2::SDL2 and PkgConfig::SDL2TTF, the names the modules link.
# Without the sources the system's libraries are used, with a warning.
set(OSTRA_SDL_SOURCE "${PROJECT_SOURCE_DIR}/third_party/src/libsdl2")
set(OSTRA_SDL_TTF_SOURCE "${PROJECT_SOURCE_DIR}/third_party/src/libsdl2-ttf")
set(OSTRA_THIRD_PARTY_JOBS 4 CACHE STRING "Parallel jobs of the SDL2 build")

if(NOT EXISTS "${OSTRA_SDL_SOURCE}/CMakeLists.txt" OR NOT EXISTS "${OSTRA_SDL_TTF_SOURCE}/SDL_ttf.c")
  message(WARNING "SDL2's sources are not in third_party/src (scripts/install-deps fetches them): "
                  "linking the system's SDL2 and SDL2_ttf, which load every window-system and sound "
                  "library at start")
  find_package(SDL2 REQUIRED)
  pkg_check_modules(SDL2TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
  set(OSTRA_SDL_FROM_SOURCE OFF)
  return()
endif()

set(OSTRA_SDL_FROM_SOURCE ON)
include(ExternalProject)
set(_sdl_prefix "${CMAKE_BINARY_DIR}/third_party/sdl2")
set(_sdl_library "${_sdl_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}SDL2${CMAKE_STATIC_LIBRARY_SUFFIX}")
# Always optimised and without the sanitizers: it is a library, not our code.
ExternalProject_Add(ostra_sdl2_build
  SOURCE_DIR "${OSTRA_SDL_SOURCE}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/third_party/sdl2-build"
  INSTALL_DIR "${_sdl_prefix}"
  CMAKE_ARGS -Wno-dev -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>"
             "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" -DCMAKE_INSTALL_LIBDIR=lib
             -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${OSTRA_THIRD_PARTY_JOBS}
  BUILD_BYPRODUCTS "${_sdl_library}"
  UPDATE_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY "${_sdl_prefix}/include/SDL2")

add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES
  IMPORTED_LOCATION "${_sdl_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_sdl_prefix}/include/SDL2"
  INTERFACE_COMPILE_DEFINITIONS _REENTRANT
  INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS};m;rt")
add_dependencies(SDL2::SDL2 ostra_sdl2_build)

# SDL2_ttf is one source file; built with HarfBuzz shaping over the system's
# FreeType, as Debian builds it.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
add_library(ostra_sdl2_ttf STATIC "${OSTRA_SDL_TTF_SOURCE}/SDL_ttf.c")
set_target_properties(ostra_sdl2_ttf PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(ostra_sdl2_ttf PRIVATE TTF_USE_HARFBUZZ=1)
target_include_directories(ostra_sdl2_ttf SYSTEM PUBLIC "${OSTRA_SDL_TTF_SOURCE}")
target_link_libraries(ostra_sdl2_ttf PUBLIC SDL2::SDL2 PRIVATE PkgConfig::FREETYPE PkgConfig::HARFBUZZ)
add_library(PkgConfig::SDL2TTF ALIAS ostra_sdl2_ttf)
