# The build machine: the portable code, its tests and the host tools.
add_library(classlib_core STATIC ${CLASSLIB_CORE_SOURCES} classlib/SysUtilsHost.cpp)

# The portable parts of two layers: the string table (winutil) and the installer's texts.
add_library(winutil_core STATIC winutil/stringTable.cpp)
target_link_libraries(winutil_core PUBLIC classlib_core)
include(cmake/licence.cmake)
add_library(language_core STATIC language/stringRes.cpp language/licenceText.cpp "${THIRD_PARTY_LICENCE_SOURCE}")
target_link_libraries(language_core PUBLIC winutil_core)

find_package(ZLIB REQUIRED)
if(PAYLOAD_CORE_SOURCES)
  add_library(payload_core STATIC ${PAYLOAD_CORE_SOURCES})
  target_link_libraries(payload_core PUBLIC classlib_core ZLIB::ZLIB)
else()
  add_library(payload_core INTERFACE)
endif()

# The portable tests also run natively: fast, and under the sanitizers when wanted.
foreach(name ${HOST_TESTS})
  add_executable(host_${name} tests/${name}.cpp)
  target_link_libraries(host_${name} PRIVATE gtest_main classlib_core language_core payload_core)
  add_test(NAME host.${name} COMMAND host_${name})
  set_tests_properties(host.${name} PROPERTIES ENVIRONMENT "TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};TEST_BUILD_DIR=${CMAKE_BINARY_DIR}")
endforeach()

# The libraries' licence file: refused without it beside real libraries, embedded with it.
add_test(NAME host.licence_input COMMAND sh ${CMAKE_SOURCE_DIR}/tests/licence-input.sh ${CMAKE_COMMAND}
  ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/licence-input)

# payloadgen: compresses payload files and turns their streams into sources, at build time.
if(EXISTS ${CMAKE_SOURCE_DIR}/payload/payloadgen.cpp)
  add_executable(payloadgen payload/payloadgen.cpp)
  target_link_libraries(payloadgen PRIVATE payload_core)
endif()

# Benchmarks of the portable code: bench/host_*.cpp, run by `make bench`.
sorted_glob(HOST_BENCHES bench/host_*.cpp)
foreach(source ${HOST_BENCHES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE classlib_core payload_core)
endforeach()

# Stand-ins of the release payload files at their release sizes, for benchmarks.
add_executable(sample_payload bench/samplePayload.cpp)
target_link_libraries(sample_payload PRIVATE ZLIB::ZLIB)

# The product's identity as JSON, for the release's package manifests.
add_executable(product_identity release/productIdentity.cpp)
target_link_libraries(product_identity PRIVATE product)

# The kill sweep's stopwatch (tests/e2e/kill-sweep.sh): a Linux tool that kills the setup
# under Wine at the k-th file-system event.
add_executable(killAtEvent tests/tools/killAtEvent.c)
