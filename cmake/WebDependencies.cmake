# The web build's libraries (emscripten). scripts/web builds SDL2, FreeType,
# SDL2_ttf, Bullet and Dear ImGui from Debian's source packages into a prefix
# in the build tree, and links the header-only ones (GLM, nlohmann-json, stb)
# into a folder of their own there. They get the same target names the
# desktop build finds through pkg-config, so the modules' lists stay as they
# are. OpenGL ES 3 (over WebGL 2) and OpenAL (over Web Audio) are emscripten's.
set(OSTRA_WEB_PREFIX "${CMAKE_BINARY_DIR}/third_party/prefix" CACHE PATH
    "Where scripts/web installed the web build's libraries")
set(_p "${OSTRA_WEB_PREFIX}")
foreach(_lib SDL2 SDL2_ttf freetype BulletDynamics BulletCollision LinearMath imgui)
  if(NOT EXISTS "${_p}/lib/lib${_lib}.a")
    message(FATAL_ERROR "${_p}/lib/lib${_lib}.a is missing: scripts/web build makes it")
  endif()
endforeach()

function(ostra_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${L_LIBS}"
                                           INTERFACE_LINK_OPTIONS "${L_OPTIONS}")
endfunction()

ostra_web_library(glm::glm INCLUDES "${_p}/headers")
ostra_web_library(nlohmann_json::nlohmann_json INCLUDES "${_p}/headers")
ostra_web_library(SDL2::SDL2 INCLUDES "${_p}/include/SDL2" LIBS "${_p}/lib/libSDL2.a")
ostra_web_library(PkgConfig::SDL2TTF INCLUDES "${_p}/include/SDL2"
                  LIBS "${_p}/lib/libSDL2_ttf.a;${_p}/lib/libfreetype.a;SDL2::SDL2")
ostra_web_library(PkgConfig::BULLET INCLUDES "${_p}/include/bullet"
                  LIBS "${_p}/lib/libBulletDynamics.a;${_p}/lib/libBulletCollision.a;${_p}/lib/libLinearMath.a")
set(BULLET_INCLUDE_DIRS "${_p}/include/bullet")
ostra_web_library(PkgConfig::IMGUI INCLUDES "${_p}/include/imgui;${_p}/headers/stb"
                  LIBS "${_p}/lib/libimgui.a;SDL2::SDL2")
ostra_web_library(PkgConfig::GLES OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
ostra_web_library(PkgConfig::OPENAL OPTIONS "-lopenal")

# Emscripten 3.1.6's libc++ has only <experimental/coroutine>: our <coroutine>
# comes first on every include path, and the compiler's notice that the
# experimental names are going away is not an error here.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Exceptions (a level file's errors, the store's) are caught as on the
# desktop, with WebAssembly's own exception handling: nothing costs on the
# path that does not throw.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# WebAssembly's 128-bit SIMD (every current browser, Node 16 and later): the
# compiler vectorises the matrix and vector loops as it does with SSE on the
# desktop. Lanes compute as the scalar code does (no fused multiply-add, no
# reassociation), so results stay the same to the bit.
add_compile_options(-msimd128)
add_link_options(-msimd128)
