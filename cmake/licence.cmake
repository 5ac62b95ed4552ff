# The licence text of the third-party libraries (OpenSSL's libeay32.dll and libssl32.dll):
# when PAYLOAD_INPUT_DIR supplies the real libraries, their licence file beside them
# (openssl-LICENSE.txt) goes verbatim into both languages' licence text, in place of the
# summary that the stand-in libraries keep. Real libraries without it refuse the build.
# (LICENCE_OUTPUT_DIR: where the source goes; a test that runs this file as a script sets it.)
if(NOT LICENCE_OUTPUT_DIR)
  set(LICENCE_OUTPUT_DIR "${CMAKE_BINARY_DIR}/generated")
endif()
set(THIRD_PARTY_LICENCE_SOURCE "${LICENCE_OUTPUT_DIR}/thirdPartyLicence.cpp")
set(_licence_bytes "")
if(PAYLOAD_INPUT_DIR AND (EXISTS "${PAYLOAD_INPUT_DIR}/libeay32.dll" OR EXISTS "${PAYLOAD_INPUT_DIR}/libssl32.dll"))
  set(_licence_file "${PAYLOAD_INPUT_DIR}/openssl-LICENSE.txt")
  if(NOT EXISTS "${_licence_file}")
    message(FATAL_ERROR "PAYLOAD_INPUT_DIR=${PAYLOAD_INPUT_DIR} supplies the OpenSSL libraries but not their "
      "licence: a release must carry it as the libraries ship it; put it beside them as openssl-LICENSE.txt")
  endif()
  file(READ "${_licence_file}" _licence_bytes HEX)
  string(REGEX REPLACE "(..)" "0x\\1," _licence_bytes "${_licence_bytes}")
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_licence_file}")
  endif()
endif()
# Rewritten only when it changes: the library is not compiled again at every configure.
file(WRITE "${THIRD_PARTY_LICENCE_SOURCE}.new"
  "// Made by cmake/licence.cmake: the libraries' licence file as UTF-8 bytes; empty for the stand-ins.\n"
  "extern const char thirdPartyLicenceFile[];\n"
  "const char thirdPartyLicenceFile[] = {${_licence_bytes}0};\n")
file(COPY_FILE "${THIRD_PARTY_LICENCE_SOURCE}.new" "${THIRD_PARTY_LICENCE_SOURCE}" ONLY_IF_DIFFERENT)
