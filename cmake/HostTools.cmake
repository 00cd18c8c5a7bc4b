# The build's own tools (embed-file, pack_theme) as targets that run on the
# build machine. A native build compiles them as part of the project; a
# cross-build compiles them with the build machine's compiler in a project of
# their own and imports them under the same names.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING)
  # A tool only copies bytes at build time, so it is built without the sanitizers.
  add_executable(embed-file ${PROJECT_SOURCE_DIR}/cmake/embed/embed_file.cpp)
  add_executable(pack_theme ${PROJECT_SOURCE_DIR}/resources/theme/pack_theme.cpp)
  foreach(tool embed-file pack_theme)
    set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
    target_compile_options(${tool} PRIVATE -fno-sanitize=all)
    target_link_options(${tool} PRIVATE -fno-sanitize=all)
  endforeach()
  return()
endif()

include(ExternalProject)
set(TOVI_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/tools)
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools-build
  INSTALL_DIR ${TOVI_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_CXX_COMPILER=c++
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TOVI_HOST_TOOLS_DIR}/embed-file ${TOVI_HOST_TOOLS_DIR}/pack_theme)
foreach(tool embed-file pack_theme)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${TOVI_HOST_TOOLS_DIR}/${tool})
  add_dependencies(${tool} host_tools)
endforeach()
