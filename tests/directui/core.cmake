# Tests of the library's window and object core in a real window of the
# backend: SDL's offscreen driver on Linux, the Win32 window under wine.
add_executable(directui_core_test ${CMAKE_CURRENT_LIST_DIR}/core_window_test.cpp)
target_link_libraries(directui_core_test PRIVATE directui_static test_shell GTest::gtest_main)
tovi_display_gtest(directui_core_test)

if(WIN32)
  return()
endif()

# The hashes' mixing step, alone.
add_executable(directui_hash_mix_test ${CMAKE_CURRENT_LIST_DIR}/hash_mix_test.cpp)
target_link_libraries(directui_hash_mix_test PRIVATE GTest::gtest_main)
gtest_discover_tests(directui_hash_mix_test DISCOVERY_MODE PRE_TEST)

# The core's pixel regions, alone.
add_executable(directui_region_test ${CMAKE_CURRENT_LIST_DIR}/region_test.cpp)
target_link_libraries(directui_region_test PRIVATE directui_static GTest::gtest_main)
gtest_discover_tests(directui_region_test DISCOVERY_MODE PRE_TEST)
