# The web build's two programs, both from app/main.cpp and ostra_app:
#   ostra       ostra.js + ostra.wasm + ostra.data (the assets and the font,
#               at /assets and /fonts) for the page in web/
#   ostra-node  ostra-node.js + ostra-node.wasm for Node: the host's files
#               (NODERAWFS) and environment, compiled synchronously (Node's
#               fetch cannot load a file path), the exit code passed on.
# Link options the page's side of the engine needs travel on engine_platform.
set(OSTRA_WEB_COMMON_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1 -sFULL_ES3=1)
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${_font})
  message(FATAL_ERROR "${_font} is missing (Debian's fonts-dejavu-core)")
endif()

target_link_options(ostra PRIVATE ${OSTRA_WEB_COMMON_LINK_OPTIONS} -sENVIRONMENT=web
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${_font}@/fonts/DejaVuSans.ttf")
# A change of the assets relinks the page's data file.
file(GLOB_RECURSE _web_assets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET ostra APPEND PROPERTY LINK_DEPENDS ${_web_assets})

configure_file(${PROJECT_SOURCE_DIR}/cmake/web/node-pre.js.in ${CMAKE_BINARY_DIR}/node-pre.js @ONLY)
add_executable(ostra-node ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(ostra-node PRIVATE ostra_app)
ostra_warnings(ostra-node)
target_link_options(ostra-node PRIVATE ${OSTRA_WEB_COMMON_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1
  -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0 "SHELL:--pre-js ${CMAKE_BINARY_DIR}/node-pre.js")
set_property(TARGET ostra-node APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/node-pre.js)
