# Everything the Windows build does differently, in one place: the system
# headers' settings, static runtimes, GoogleTest built from source, and the
# tests run under wine.
include_guard(GLOBAL)

# Windows 7 and later; the narrow (A) and wide (W) functions are named
# explicitly, so UNICODE stays undefined.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# Programs carry the C++, GCC and thread runtimes: copied alone onto a
# Windows machine, they start.
add_link_options(-static)

if(TOVI_BUILD_TESTS)
  # No GoogleTest is packaged for MinGW; Debian's sources are built with the
  # project, before its warning flags apply.
  set(TOVI_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TOVI_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # The tests share one wine prefix inside the build tree, made once before
  # any of them runs; no installer dialog may wait for a click. A Chinese
  # locale gives wine the ANSI code page of the client's users, 936.
  set(TOVI_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(TOVI_WINE_ENVIRONMENT "WINEPREFIX=${TOVI_WINEPREFIX}" "WINEDEBUG=-all"
                            "WINEDLLOVERRIDES=mscoree,mshtml=" "LC_ALL=zh_CN.UTF-8")
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_HOST_UNIX)
    message(STATUS "No wine for ${CMAKE_SYSTEM_PROCESSOR}: the Windows tests are built, not run")
  endif()
  add_test(NAME wine_prefix COMMAND ${CMAKE_COMMAND} -E env ${TOVI_WINE_ENVIRONMENT}
                                    ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot.exe --init)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
endif()

# tovi_gtest(<target> [FIXTURES <name>...] [ENVIRONMENT <NAME=value>...]):
# registers a test program once, as one test (listing its cases would need
# wine at build time), in the shared wine prefix.
function(tovi_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 GT "" "" "FIXTURES;ENVIRONMENT")
  add_test(NAME ${target} COMMAND ${target})
  set_property(TEST ${target} PROPERTY ENVIRONMENT ${TOVI_WINE_ENVIRONMENT} ${GT_ENVIRONMENT})
  set_property(TEST ${target} PROPERTY FIXTURES_REQUIRED wine_prefix ${GT_FIXTURES})
  set_property(TEST ${target} PROPERTY TIMEOUT 300)
endfunction()
