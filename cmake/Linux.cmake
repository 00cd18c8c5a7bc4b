# The Linux build's system packages and test registration.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)

if(TOVI_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# tovi_gtest(<target> [PROPERTIES <name> <value>...]): registers every test
# case of a test program, listed when the tests run.
function(tovi_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 GT "" "" "PROPERTIES")
  if(GT_PROPERTIES)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${GT_PROPERTIES})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
