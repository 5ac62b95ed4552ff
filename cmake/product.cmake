# The product's identity (product/): names, company, version, the maker's details and the
# payload file list made from cmake/payloadFiles.cmake. The lowest layer: it uses nothing
# of ours, and every layer may use it; the build machine's tools use it as well.
include(cmake/payloadFiles.cmake)
sorted_glob(PRODUCT_SOURCES product/*.cpp)
add_library(product STATIC ${PRODUCT_SOURCES})
target_include_directories(product PUBLIC "${CMAKE_BINARY_DIR}/generated")
