# Our own code builds with warnings as errors; third-party headers are included as SYSTEM.
# -Wrestrict is off: GCC 12 reports false overlaps inside libstdc++'s string
# concatenation at -O3 (GCC bug 105329).
# The fuzz and web trees (clang) keep warnings but do not fail on them: the GCC trees
# are where our code's warnings are held to zero.
option(OSTRA_WERROR "Treat warnings in our code as errors" ON)
function(ostra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${OSTRA_WERROR}>:-Werror>
    -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# Adds every sub-folder of the current folder that holds a CMakeLists.txt.
function(ostra_add_subfolders)
  file(GLOB _subdirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d IN LISTS _subdirs)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
