# The web tests of the Windows build, run under wine. The URL, header and
# cookie routines are tested as on Linux.
add_executable(test_web_parts url_parts_test.cpp cookies_test.cpp headers_test.cpp)
target_link_libraries(test_web_parts PRIVATE web GTest::gtest_main)
tovi_gtest(test_web_parts)

# HttpRequest through the system's WinInet, against servers of the test's own.
add_executable(test_system_wininet system_wininet_test.cpp)
target_link_libraries(test_system_wininet PRIVATE web wine_servers GTest::gtest_main)
tovi_gtest(test_system_wininet FIXTURES tls_front
           ENVIRONMENT TOVI_TLS_FRONT_DIR=${TOVI_TLS_FRONT_DIR})
