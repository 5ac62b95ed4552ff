# The payload files, in the order in which the installation extracts them. This list is
# the only place that names them: the setup's payload table and the uninstaller's list of
# installed files are made from it.
set(PAYLOAD_FILES
  vantrelDLUninst.exe
  vantrelDL.exe
  vantrelDL_gb.xml
  vantrelDL_de.xml
  vantrelDL_fr.xml
  vantrelDL_es.xml
  libeay32.dll
  libssl32.dll)

# For the programs that need the names: product/payloadFileList.h in the build tree.
set(_names "")
foreach(name ${PAYLOAD_FILES})
  string(APPEND _names "    L\"${name}\",\n")
endforeach()
set(_text "// The payload files, in the order the installation extracts them. Made by the build\n")
string(APPEND _text "// from cmake/payloadFiles.cmake.\n#pragma once\n\nnamespace product {\n\n")
string(APPEND _text "constexpr const wchar_t* payloadFileNames[] = {\n${_names}};\n\n}  // namespace product\n")
file(WRITE "${CMAKE_BINARY_DIR}/generated/product/payloadFileList.h.new" "${_text}")
configure_file("${CMAKE_BINARY_DIR}/generated/product/payloadFileList.h.new"
  "${CMAKE_BINARY_DIR}/generated/product/payloadFileList.h" COPYONLY)
