# The application tests of the Windows build, run under wine.

# The embed step itself, on every byte value and on an empty file.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(${PROJECT_SOURCE_DIR}/cmake/Embed.cmake)
set(EMBED_TEST_EVERY_BYTE ${CMAKE_CURRENT_BINARY_DIR}/every_byte.bin)
add_custom_command(OUTPUT ${EMBED_TEST_EVERY_BYTE}
                   COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/make_every_byte.py
                           ${EMBED_TEST_EVERY_BYTE}
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_every_byte.py VERBATIM)
if(NOT EXISTS ${CMAKE_CURRENT_BINARY_DIR}/empty.bin)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty.bin "")
endif()
tovi_embed_file(embed_every_byte_source INPUT ${EMBED_TEST_EVERY_BYTE} SYMBOL kEmbedTestEveryByte)
tovi_embed_file(embed_empty_source INPUT ${CMAKE_CURRENT_BINARY_DIR}/empty.bin
                SYMBOL kEmbedTestEmpty)
add_executable(app_embed_test embed_test.cpp ${embed_every_byte_source} ${embed_empty_source})
target_compile_definitions(app_embed_test PRIVATE
                           EMBED_TEST_EVERY_BYTE_FILE="${EMBED_TEST_EVERY_BYTE}")
target_link_libraries(app_embed_test PRIVATE test_files GTest::gtest_main)
tovi_gtest(app_embed_test)

# The window and the turn against the recording stand-in and an HTTPS server
# of the test's own behind the TLS front, through the system's WinInet.
add_library(app_test_server STATIC win32/local_https_server.cpp)
target_link_libraries(app_test_server PUBLIC wine_servers received_request test_files GTest::gtest)
add_executable(app_window_test main_window_test.cpp conversation_turn_test.cpp app_fixture.cpp
                               test_chatbot_host.cpp)
target_link_libraries(app_window_test PRIVATE app_core app_test_server transcript_test_shell
                      exdui_recorder GTest::gtest_main)
tovi_gtest(app_window_test FIXTURES tls_front ENVIRONMENT TOVI_TLS_FRONT_DIR=${TOVI_TLS_FRONT_DIR})

# The binding's refusals: no library, a damaged one, a folder in its place,
# one without an operation. A library of 32-bit __stdcall exports is linked
# with undecorated names, as GetProcAddress looks them up.
add_library(exdui_partial SHARED partial_exdui.cpp)
set_target_properties(exdui_partial PROPERTIES PREFIX "lib" OUTPUT_NAME "exdui_partial")
target_link_options(exdui_partial PRIVATE -Wl,--kill-at)
add_executable(binding_probe binding_probe.cpp)
target_link_libraries(binding_probe PRIVATE ui)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME app_binding_failures
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/binding_failure_wine.py
                   $<TARGET_FILE:binding_probe> $<TARGET_FILE:exdui_partial>)
  set_property(TEST app_binding_failures PROPERTY ENVIRONMENT ${TOVI_WINE_ENVIRONMENT}
                                                  TOVI_WINE=${CMAKE_CROSSCOMPILING_EMULATOR})
  set_property(TEST app_binding_failures PROPERTY FIXTURES_REQUIRED wine_prefix)
endif()

# The start sequence with a stand-in main window, run in fresh folders under
# wine. Until the library builds for Windows, the probe carries the partial
# test library in its place.
if(TARGET carried_files)
  set(probe_carried carried_files)
  set(probe_library $<TARGET_FILE:exdui>)
else()
  tovi_embed_file(probe_library_source INPUT $<TARGET_FILE:exdui_partial> SYMBOL kCarriedLibrary
                  DEPENDS exdui_partial)
  tovi_embed_file(probe_theme_source INPUT ${CMAKE_BINARY_DIR}/Default.ext SYMBOL kCarriedTheme
                  DEPENDS theme_package)
  add_library(probe_carried_files STATIC ${probe_library_source} ${probe_theme_source})
  set(probe_carried probe_carried_files)
  set(probe_library $<TARGET_FILE:exdui_partial>)
endif()
add_executable(app_startup_probe startup_probe.cpp ${PROJECT_SOURCE_DIR}/app/startup.cpp
                                 ${PROJECT_SOURCE_DIR}/app/carried_file_writing.cpp
                                 ${PROJECT_SOURCE_DIR}/app/read_whole_file.cpp)
target_link_libraries(app_startup_probe PRIVATE ${probe_carried} text platform)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME app_startup
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/startup_wine.py
                   $<TARGET_FILE:app_startup_probe> ${probe_library} ${CMAKE_BINARY_DIR}/Default.ext)
  set_property(TEST app_startup PROPERTY ENVIRONMENT ${TOVI_WINE_ENVIRONMENT}
                                         TOVI_WINE=${CMAKE_CROSSCOMPILING_EMULATOR})
  set_property(TEST app_startup PROPERTY FIXTURES_REQUIRED wine_prefix)
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/windows_end_to_end.cmake)
