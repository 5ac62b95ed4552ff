# The build machine: the portable code, its tests and the host tools.
add_library(classlib_core STATIC ${CLASSLIB_CORE_SOURCES} classlib/SysUtilsHost.cpp)

add_library(language_core STATIC language/stringRes.cpp language/licenceText.cpp)
target_link_libraries(language_core PUBLIC classlib_core)

function(add_host_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE gtest_main classlib_core language_core)
  add_test(NAME host.${name} COMMAND ${name})
endfunction()

add_host_test(test_strings tests/test_strings.cpp)
add_host_test(test_stringres tests/test_stringres.cpp)
