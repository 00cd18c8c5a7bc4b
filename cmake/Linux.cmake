# The Linux build's system packages and test registration.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)

if(TOVI_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# tovi_gtest(<target>): registers every test case of a test program,
# listed when the tests run.
function(tovi_gtest target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()
