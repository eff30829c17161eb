# The web build's tests, run by scripts/web test (CTest in build-web):
#   tests/node/  the Node-hosted build against the desktop one, and the
#                browser's HTTP probe under Node
#   tests/web/   the page in headless Chromium: every tests/web/test_*.py,
#                run as `python3 FILE` with the site and the tools it needs in
#                its environment (OSTRA_WEB_SITE, OSTRA_WEB_BUILD,
#                OSTRA_SOURCE_DIR, OSTRA_WEB_SERVE: the server script)
enable_testing()
find_program(OSTRA_PYTHON python3 REQUIRED)
find_program(OSTRA_NODE node REQUIRED)

# The desktop binary the Node build is compared with: the sanitizer tree's
# (./test builds it first), else the release tree's.
if(NOT OSTRA_DESKTOP_BIN)
  foreach(_candidate ${PROJECT_SOURCE_DIR}/build-dev/bin/ostra ${PROJECT_SOURCE_DIR}/build/bin/ostra)
    if(EXISTS ${_candidate})
      set(OSTRA_DESKTOP_BIN ${_candidate})
      break()
    endif()
  endforeach()
  if(NOT OSTRA_DESKTOP_BIN)
    set(OSTRA_DESKTOP_BIN ${PROJECT_SOURCE_DIR}/build-dev/bin/ostra)
  endif()
endif()
set(OSTRA_DESKTOP_BIN ${OSTRA_DESKTOP_BIN} CACHE FILEPATH "The desktop ostra the web build's traces are compared with")

foreach(_group hazards debug autoplay)
  add_test(NAME web_node_trace_parity_${_group}
           COMMAND ${OSTRA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/node/trace_parity.py --desktop ${OSTRA_DESKTOP_BIN}
                   --node $<TARGET_FILE:ostra-node> --source ${PROJECT_SOURCE_DIR} --group ${_group})
  set_tests_properties(web_node_trace_parity_${_group} PROPERTIES TIMEOUT 900 LABELS web
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endforeach()

add_executable(ostra-http-probe ${PROJECT_SOURCE_DIR}/tests/node/HttpProbeMain.cpp)
target_link_libraries(ostra-http-probe PRIVATE engine_platform)
target_link_options(ostra-http-probe PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
ostra_warnings(ostra-http-probe)
add_test(NAME web_node_http_probe
         COMMAND ${OSTRA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/node/http_probe.py $<TARGET_FILE:ostra-http-probe>)
set_tests_properties(web_node_http_probe PROPERTIES TIMEOUT 120 LABELS web)

file(GLOB _browser_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/test_*.py)
foreach(_t IN LISTS _browser_tests)
  get_filename_component(_name ${_t} NAME_WE)
  add_test(NAME web_browser_${_name} COMMAND ${OSTRA_PYTHON} ${_t})
  set_tests_properties(web_browser_${_name} PROPERTIES TIMEOUT 600 LABELS "web;browser" ENVIRONMENT
    "OSTRA_WEB_SITE=${PROJECT_SOURCE_DIR}/build/web;OSTRA_WEB_BUILD=${CMAKE_BINARY_DIR};OSTRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};OSTRA_WEB_SERVE=${PROJECT_SOURCE_DIR}/scripts/web-serve.py")
endforeach()
