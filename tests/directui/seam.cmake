# The backend seam's operations checked by pixels through the record alone:
# the same tables for every backend. On Windows also the Direct2D,
# DirectWrite and WIC pieces and the Win32 window on their own. Under wine,
# Direct2D's software target needs a display: each program runs on an Xvfb
# display of its own.
find_program(TOVI_XVFB_RUN xvfb-run)

function(tovi_display_gtest target)
  if(NOT WIN32)
    # The SDL backend draws without a display.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
  elseif(NOT TOVI_XVFB_RUN OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    tovi_gtest(${target})
  else()
    # wine's desktop belongs to the display of the first program that starts
    # the prefix's wineserver: a program on a display of its own must find no
    # server running, and leave none behind. So these run one at a time, with
    # the server stopped before and after.
    add_test(NAME ${target}
             COMMAND ${CMAKE_COMMAND} -E env ${TOVI_WINE_ENVIRONMENT}
                     ${TOVI_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                     sh -c "wineserver -k 2>/dev/null; \"$0\" \"$1\"; status=$?; wineserver -k 2>/dev/null; exit $status"
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300 RUN_SERIAL TRUE)
  endif()
endfunction()

add_executable(directui_seam_test ${CMAKE_CURRENT_LIST_DIR}/backend_seam_test.cpp)
target_link_libraries(directui_seam_test PRIVATE directui_static test_shell GTest::gtest_main)
tovi_display_gtest(directui_seam_test)

if(NOT WIN32)
  return()
endif()

add_executable(directui_win32_pieces_test ${CMAKE_CURRENT_LIST_DIR}/win32/backend_pieces_test.cpp)
target_link_libraries(directui_win32_pieces_test PRIVATE directui_static GTest::gtest_main)
tovi_display_gtest(directui_win32_pieces_test)

add_executable(directui_win32_window_test ${CMAKE_CURRENT_LIST_DIR}/win32/window_test.cpp)
target_link_libraries(directui_win32_window_test PRIVATE directui_static GTest::gtest_main)
tovi_display_gtest(directui_win32_window_test)
