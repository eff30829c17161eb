# Coverage for the code under test of each fuzzer (included by
# fuzz/CMakeLists.txt once every other target of the build is defined).
#
# clang 14 cannot compile coroutines with coverage ("cannot represent a
# difference across sections"), so coverage is given file by file. A source's
# compile options belong to the folder of the target that compiles it, and a
# relative name given with DIRECTORY is read against this folder, not that
# one: so every source is named by its absolute path and marked in the folder
# of each target that compiles it, whatever that target is called. The marks
# follow the sources when libraries are merged, split or moved.

set(_ostra_fuzz_check ${CMAKE_CURRENT_LIST_DIR}/CheckCoverage.cmake)

function(_ostra_fuzz_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _ostra_fuzz_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every compiled source of the build, by absolute path, with the targets that
# compile it (global property OSTRA_FUZZ_OWNERS:<path>).
_ostra_fuzz_all_targets(${PROJECT_SOURCE_DIR} _ostra_targets)
set(_ostra_compiled "")
foreach(t IN LISTS _ostra_targets)
  get_target_property(type ${t} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
    continue()
  endif()
  get_target_property(dir ${t} SOURCE_DIR)
  get_target_property(srcs ${t} SOURCES)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\$<" OR NOT s MATCHES "\\.(cpp|cc|cxx|c)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE abs)
    list(APPEND _ostra_compiled ${abs})
    set_property(GLOBAL APPEND PROPERTY "OSTRA_FUZZ_OWNERS:${abs}" ${t})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _ostra_compiled)

# A file holding a coroutine (outside comments), which clang 14 cannot cover.
function(_ostra_has_coroutine file out)
  file(STRINGS ${file} lines REGEX "co_(await|yield|return)")
  set(found FALSE)
  foreach(l IN LISTS lines)
    if(NOT l MATCHES "^[ \t]*//")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# ostra_fuzz_cover(FUZZER [FILES path...] [FOLDERS folder...])
# Compiles the named sources (paths from the project's root) and every source
# without a coroutine under the named folders with coverage, and makes the
# fuzzer's link fail when any of them was built without it. A named file that
# no target compiles stops the configuration: the list must follow the code.
function(ostra_fuzz_cover fuzzer)
  cmake_parse_arguments(C "" "" "FILES;FOLDERS" ${ARGN})
  set(files "")
  foreach(f IN LISTS C_FILES)
    set(abs ${PROJECT_SOURCE_DIR}/${f})
    if(NOT abs IN_LIST _ostra_compiled)
      # Moved: the one compiled source of that name under the same layer.
      get_filename_component(name ${f} NAME)
      string(REGEX MATCH "^[^/]+" layer ${f})
      set(found "")
      foreach(c IN LISTS _ostra_compiled)
        if(c MATCHES "^${PROJECT_SOURCE_DIR}/(${layer}|game|tools)/.*/?${name}$")
          get_filename_component(cname ${c} NAME)
          if(cname STREQUAL name)
            list(APPEND found ${c})
          endif()
        endif()
      endforeach()
      list(LENGTH found n)
      if(NOT n EQUAL 1)
        message(FATAL_ERROR "${fuzzer}: no single target source for ${f} (found: ${found}); "
                            "update the code under test in fuzz/CMakeLists.txt")
      endif()
      set(abs ${found})
    endif()
    list(APPEND files ${abs})
  endforeach()
  foreach(folder IN LISTS C_FOLDERS)
    foreach(c IN LISTS _ostra_compiled)
      if(c MATCHES "^${PROJECT_SOURCE_DIR}/${folder}/")
        _ostra_has_coroutine(${c} coroutine)
        if(NOT coroutine)
          list(APPEND files ${c})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)

  set(objects "")
  set(expected "")
  foreach(abs IN LISTS files)
    get_property(owners GLOBAL PROPERTY "OSTRA_FUZZ_OWNERS:${abs}")
    list(REMOVE_DUPLICATES owners)
    foreach(owner IN LISTS owners)
      get_target_property(odir ${owner} SOURCE_DIR)
      get_source_file_property(opts ${abs} DIRECTORY ${odir} COMPILE_OPTIONS)
      if(NOT opts MATCHES "fuzzer-no-link")
        set_property(SOURCE ${abs} DIRECTORY ${odir} APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
      endif()
      get_target_property(otype ${owner} TYPE)
      if(otype STREQUAL "EXECUTABLE")
        continue()  # an executable's objects are not linked into the fuzzer
      endif()
      # The object's name inside the owner's object folder, as CMake makes it.
      file(RELATIVE_PATH rel ${odir} ${abs})
      string(REPLACE "../" "__/" rel ${rel})
      list(APPEND expected "${owner}.dir/${rel}${CMAKE_CXX_OUTPUT_EXTENSION}")
      list(APPEND objects "$<TARGET_OBJECTS:${owner}>")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES objects)
  list(JOIN expected "|" expected)
  set(joined "")
  foreach(o IN LISTS objects)
    string(APPEND joined "$<JOIN:${o},|>|")
  endforeach()
  add_custom_command(TARGET ${fuzzer} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFUZZER=${fuzzer} -DREADELF=${OSTRA_READELF} "-DOBJECTS=${joined}"
            "-DEXPECTED=${expected}" -P ${_ostra_fuzz_check}
    COMMENT "Checking that ${fuzzer}'s code under test is built with coverage"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY OSTRA_FUZZ_COVERED_${fuzzer} ${files})
endfunction()
