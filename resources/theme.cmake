# The library's theme package: resources/theme/Default.theme packed into
# ${CMAKE_BINARY_DIR}/Default.ext by a small host tool (target theme_package).
include(${PROJECT_SOURCE_DIR}/cmake/HostTools.cmake)

set(TOVI_THEME_SOURCE ${CMAKE_CURRENT_LIST_DIR}/theme/Default.theme)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/Default.ext
  COMMAND pack_theme ${TOVI_THEME_SOURCE} ${CMAKE_BINARY_DIR}/Default.ext
  DEPENDS pack_theme ${TOVI_THEME_SOURCE} ${PROJECT_SOURCE_DIR}/directui/core/theme_format.h
  COMMENT "Packing the theme into Default.ext"
  VERBATIM)
add_custom_target(theme_package ALL DEPENDS ${CMAKE_BINARY_DIR}/Default.ext)
