# Tests of the library's drawing: canvas, brushes, matrices, pictures, fonts
# and text, on the backend's surfaces through the same canvas the library's
# paint pipeline uses. The same tables run on both backends (on Windows under
# wine, on a display of its own); drawing_sdl_test.cpp holds what only the
# SDL backend has (Cairo state, Pango faces and layouts, cache counters).
add_executable(directui_drawing_test
  ${CMAKE_CURRENT_LIST_DIR}/drawing_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_shapes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_picture_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_tall_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_robustness_test.cpp)
target_link_libraries(directui_drawing_test PRIVATE directui_static test_shell GTest::gtest_main)
if(WIN32)
  target_sources(directui_drawing_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/drawing_jpeg_wic.cpp)
  target_link_libraries(directui_drawing_test PRIVATE psapi)
  tovi_display_gtest(directui_drawing_test)
  return()
endif()
target_sources(directui_drawing_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/drawing_jpeg_sdl.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/drawing_sdl_test.cpp)
target_link_libraries(directui_drawing_test PRIVATE PkgConfig::SDL2_IMAGE)
tovi_gtest(directui_drawing_test)

# The picture decoder's fuzz target: its corpus replayed by a plain runner in
# every build, and run under libFuzzer in clang builds with TOVI_FUZZ.
set(DRAWING_IMG_CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/img)
add_executable(directui_fuzz_img_replay
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_img.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay.cpp)
target_link_libraries(directui_fuzz_img_replay PRIVATE directui_static)
add_test(NAME directui_fuzz_img_replay COMMAND directui_fuzz_img_replay ${DRAWING_IMG_CORPUS})

if(TOVI_FUZZ)
  # directui_fuzzing is the library built with libFuzzer's coverage.
  add_executable(directui_fuzz_img ${CMAKE_CURRENT_LIST_DIR}/fuzz_img.cpp)
  target_compile_options(directui_fuzz_img PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(directui_fuzz_img PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(directui_fuzz_img PRIVATE directui_fuzzing)
  add_dependencies(fuzz_targets directui_fuzz_img)
  add_test(NAME directui_fuzz_img
           COMMAND directui_fuzz_img -max_total_time=20 -rss_limit_mb=1024 -timeout=5
                   ${CMAKE_CURRENT_BINARY_DIR}/fuzz_img_corpus ${DRAWING_IMG_CORPUS})
  set_tests_properties(directui_fuzz_img PROPERTIES LABELS fuzz)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fuzz_img_corpus)
endif()
