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

include(${CMAKE_CURRENT_SOURCE_DIR}/windows_end_to_end.cmake)
