# Tests of the edit box: the "Edit" class in a real window of the backend
# (SDL's offscreen driver on Linux, the Win32 window under wine), driven by
# input events posted to the library's loop; on Linux also its editing model,
# its view and its line alone.
add_executable(directui_edit_class_test ${CMAKE_CURRENT_LIST_DIR}/edit_class_test.cpp)
target_link_libraries(directui_edit_class_test PRIVATE directui_static test_shell GTest::gtest_main)
tovi_display_gtest(directui_edit_class_test)

if(WIN32)
  return()
endif()

add_executable(directui_edit_buffer_test ${CMAKE_CURRENT_LIST_DIR}/edit_buffer_test.cpp)
target_link_libraries(directui_edit_buffer_test PRIVATE directui_static GTest::gtest_main)
tovi_gtest(directui_edit_buffer_test)

add_executable(directui_edit_view_test ${CMAKE_CURRENT_LIST_DIR}/edit_view_test.cpp)
target_link_libraries(directui_edit_view_test PRIVATE directui_static test_shell GTest::gtest_main)
tovi_gtest(directui_edit_view_test)

add_executable(directui_edit_line_test ${CMAKE_CURRENT_LIST_DIR}/edit_line_test.cpp)
target_link_libraries(directui_edit_line_test PRIVATE directui_static test_shell GTest::gtest_main)
tovi_gtest(directui_edit_line_test)
