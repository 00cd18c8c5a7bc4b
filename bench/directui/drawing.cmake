# Benchmarks of the library's drawing: transcript-like repaints and text
# measuring, through the exported operations. bench_directui_drawing_run
# times the same scene without Google Benchmark, on either backend (the
# Windows build has only this one).
add_executable(bench_directui_drawing_run ${CMAKE_CURRENT_LIST_DIR}/drawing_run.cpp)
target_link_libraries(bench_directui_drawing_run PRIVATE directui_static test_shell)
if(WIN32)
  return()
endif()

add_executable(bench_directui_drawing ${CMAKE_CURRENT_LIST_DIR}/drawing_bench.cpp)
target_link_libraries(bench_directui_drawing PRIVATE directui_static test_shell benchmark::benchmark)
