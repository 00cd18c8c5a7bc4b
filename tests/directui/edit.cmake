# Tests of the edit box: its editing model alone, and the "Edit" class in the
# real library under SDL's offscreen video driver.
add_executable(directui_edit_buffer_test ${CMAKE_CURRENT_LIST_DIR}/edit_buffer_test.cpp)
target_link_libraries(directui_edit_buffer_test PRIVATE directui_static GTest::gtest_main)
tovi_gtest(directui_edit_buffer_test)

add_executable(directui_edit_view_test ${CMAKE_CURRENT_LIST_DIR}/edit_view_test.cpp)
target_link_libraries(directui_edit_view_test PRIVATE directui_static test_shell GTest::gtest_main)
tovi_gtest(directui_edit_view_test)

add_executable(directui_edit_class_test ${CMAKE_CURRENT_LIST_DIR}/edit_class_test.cpp)
target_link_libraries(directui_edit_class_test PRIVATE directui_static test_shell GTest::gtest_main)
gtest_discover_tests(directui_edit_class_test DISCOVERY_MODE PRE_TEST
                     PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
