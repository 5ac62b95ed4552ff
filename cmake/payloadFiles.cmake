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

# For the programs that need the names: a list of wide literals.
set(_names "// Made by the build from the list of payload files.\n")
foreach(name ${PAYLOAD_FILES})
  string(APPEND _names "L\"${name}\",\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/generated/payloadNames.inc.new" "${_names}")
configure_file("${CMAKE_BINARY_DIR}/generated/payloadNames.inc.new" "${CMAKE_BINARY_DIR}/generated/payloadNames.inc" COPYONLY)
