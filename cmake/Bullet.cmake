# Bullet compiled into the game from its Debian source package (the same
# 3.24 as the system's libbullet-dev; scripts/install-deps fetches it into
# third_party/src), statically and optimised. Through the system's shared
# libraries every call into the solver and the collision tests went through
# the PLT, and three more libraries were mapped and relocated at every start.
#
# Only LinearMath, BulletCollision and BulletDynamics are built; the headers
# are the source tree's own. Defines PkgConfig::BULLET and BULLET_INCLUDE_DIRS,
# the names the modules link and include. Without the sources the system's
# Bullet is used, with a warning.
set(OSTRA_BULLET_SOURCE "${PROJECT_SOURCE_DIR}/third_party/src/bullet")

if(NOT EXISTS "${OSTRA_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
  message(WARNING "Bullet's sources are not in third_party/src (scripts/install-deps fetches them): "
                  "linking the system's shared Bullet libraries")
  pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
  set(OSTRA_BULLET_FROM_SOURCE OFF)
  return()
endif()

# Our changes to Bullet's sources (cmake/patches/bullet) are applied here,
# before anything is built from them or includes their headers; a changed
# patch configures again and, through the record scripts/patch-source keeps
# in the sources, builds the library again.
file(GLOB _bullet_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/patches/bullet/*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_bullet_patches})
execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/patch-source" "${PROJECT_SOURCE_DIR}/third_party/src" bullet
                RESULT_VARIABLE _bullet_patched OUTPUT_QUIET)
if(NOT _bullet_patched EQUAL 0)
  message(FATAL_ERROR "patching Bullet's sources in third_party/src/bullet failed")
endif()

set(OSTRA_BULLET_FROM_SOURCE ON)
include(ExternalProject)
set(_bullet_build "${CMAKE_BINARY_DIR}/third_party/bullet-build")
set(_bullet_libs LinearMath BulletCollision BulletDynamics)
set(_bullet_byproducts)
foreach(_lib IN LISTS _bullet_libs)
  set(_bullet_${_lib} "${_bullet_build}/src/${_lib}/${CMAKE_STATIC_LIBRARY_PREFIX}${_lib}${CMAKE_STATIC_LIBRARY_SUFFIX}")
  list(APPEND _bullet_byproducts "${_bullet_${_lib}}")
endforeach()

# Bullet's own SSE code (packed vector storage, the solver's SSE2 row
# functions) is switched on by its headers only for Apple and MSVC; on x86-64
# SSE2 is the baseline, so it is defined here, and nothing beyond SSE2 is
# (no SSE4.1 or FMA rows, no -march). BT_USE_SSE changes btVector3's layout
# and inline code, so it must be the same in the library and in every file
# that includes its headers: it goes on PkgConfig::BULLET's interface below.
# Its headers use the SSE2 intrinsics without including them on Linux, hence
# the forced include. The motion differs from the scalar build's (and the
# system library's) in rounding only. BT_USE_SSE_IN_API (btVector3's own
# arithmetic in SSE) is left off: it runs 10 % fewer instructions in a ragdoll
# frame but took about 5 % longer in BM_BusiestLevelFrame, run alternately
# with the build without it.
set(_bullet_sse_flags "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(OSTRA_BULLET_SSE ON)
  set(_bullet_sse_flags "-DBT_USE_SSE -include emmintrin.h")
else()
  set(OSTRA_BULLET_SSE OFF)
endif()

# Always optimised and without the sanitizers: it is a library, not our code.
# Single precision. No flag changes a result: square roots need no errno
# branch, floating-point code may be moved past branches since nothing traps,
# and since the library is linked in statically nothing can stand in for its
# functions at load time, so the compiler may inline them within a file as it
# would in an executable (under -fPIC it otherwise calls each through its
# symbol: the solver's row wrappers, for every row of every iteration, and the
# like; inlining computes the same operations in the same order).
ExternalProject_Add(ostra_bullet_build
  SOURCE_DIR "${OSTRA_BULLET_SOURCE}"
  BINARY_DIR "${_bullet_build}"
  CMAKE_ARGS -Wno-dev -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=-fno-math-errno -fno-trapping-math -fno-semantic-interposition ${_bullet_sse_flags}"
             "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
             -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF
             -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF
             -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF
             -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=OFF
             -DINSTALL_CMAKE_FILES=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${OSTRA_THIRD_PARTY_JOBS}
                --target ${_bullet_libs}
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${_bullet_byproducts}
  UPDATE_COMMAND ""
  LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
ExternalProject_Add_StepDependencies(ostra_bullet_build build "${OSTRA_BULLET_SOURCE}/.ostra-patches")

set(BULLET_INCLUDE_DIRS "${OSTRA_BULLET_SOURCE}/src")
# Each library needs the ones before it in the list; linked in the other order.
set(_bullet_below "")
foreach(_lib IN LISTS _bullet_libs)
  add_library(ostra_bullet_${_lib} STATIC IMPORTED GLOBAL)
  set_target_properties(ostra_bullet_${_lib} PROPERTIES
    IMPORTED_LOCATION "${_bullet_${_lib}}"
    INTERFACE_LINK_LIBRARIES "${_bullet_below}")
  add_dependencies(ostra_bullet_${_lib} ostra_bullet_build)
  set(_bullet_below ostra_bullet_${_lib})
endforeach()

add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::BULLET PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "ostra_bullet_BulletDynamics;m")
if(OSTRA_BULLET_SSE)
  set_target_properties(PkgConfig::BULLET PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS BT_USE_SSE
    INTERFACE_COMPILE_OPTIONS "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include emmintrin.h>")
endif()
