# The Linux build's system packages and test registration.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)

# Every system package found through pkg-config is looked up once, here, for
# the whole build: the library (SDL2, SDL2_image, Cairo, Pango), the WinInet
# stand-in (libcurl) and the tests' and tovi-bot's HTTP server (cpp-httplib).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET GLOBAL SDL2_image)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET GLOBAL pangocairo)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)

if(TOVI_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# tovi_gtest(<target>): registers every test case of a test program,
# listed when the tests run.
function(tovi_gtest target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()
