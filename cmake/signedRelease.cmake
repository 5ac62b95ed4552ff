# The signed release (make release): our two programs are signed before they are compressed
# into the payload, so that the installed programs carry their signatures; a second setup
# program is linked with that payload; release/assemble.sh then signs it, writes the winget
# manifests and the SHA-256 sums into a release folder.
#
# The key is read from the environment when the build runs (SIGN_PFX, SIGN_PASSWORD_FILE,
# SIGN_CERT, SIGN_KEY, SIGN_TIMESTAMP_URL; see release/sign.sh), never stored in the cache.
# Without one, everything is signed with the repository's test-only key. None of it is part
# of `make` (a payload folder of stand-ins holds no programs that could be signed): make
# release and make test build it.

set(RELEASE_BUILD_DIR "${CMAKE_BINARY_DIR}/release")
set(RELEASE_SIGNED_INPUTS "${RELEASE_BUILD_DIR}/signed-inputs")
set(RELEASE_GEN_DIR "${RELEASE_BUILD_DIR}/payload-generated")
set(PRODUCT_IDENTITY "${RELEASE_BUILD_DIR}/identity.json")
set(RELEASE_SIGNED_PROGRAMS vantrelDLUninst.exe vantrelDL.exe)
file(MAKE_DIRECTORY "${RELEASE_SIGNED_INPUTS}" "${RELEASE_GEN_DIR}")

# The product's identity as the programs are built with it (the host tool product_identity).
add_custom_command(OUTPUT "${PRODUCT_IDENTITY}"
  COMMAND sh -c "\"$0\" >\"$1.new\" && mv \"$1.new\" \"$1\"" "${HOST_BUILD_DIR}/product_identity" "${PRODUCT_IDENTITY}"
  DEPENDS "${HOST_BUILD_DIR}/product_identity"
  COMMENT "The product's identity for the release"
  VERBATIM)

# Signing runs with every build, since the key lives outside the build's knowledge; sign.sh
# rewrites a signed program only when its bytes change, so the same key recompiles nothing.
# A program from PAYLOAD_INPUT_DIR that is signed already keeps its signature.
set(sign_commands)
set(signed_programs)
foreach(name ${RELEASE_SIGNED_PROGRAMS})
  payload_input_of(${name} input)
  list(APPEND sign_commands COMMAND "${CMAKE_SOURCE_DIR}/release/sign.sh" --keep-signed
    --identity "${PRODUCT_IDENTITY}" "${input}" "${RELEASE_SIGNED_INPUTS}/${name}")
  list(APPEND signed_programs "${RELEASE_SIGNED_INPUTS}/${name}")
endforeach()
add_custom_target(release_inputs ${sign_commands}
  DEPENDS "${PRODUCT_IDENTITY}"
  BYPRODUCTS ${signed_programs}
  COMMENT "Signing the programs of the release's payload"
  VERBATIM)
add_dependencies(release_inputs payload_inputs)

# The release's payload: the signed programs' streams, the other files' streams as the
# setup program has them.
set(release_payload_sources)
foreach(name ${PAYLOAD_FILES})
  if(name IN_LIST RELEASE_SIGNED_PROGRAMS)
    add_payload_stream(${name} "${RELEASE_SIGNED_INPUTS}/${name}" "${RELEASE_GEN_DIR}" release_payload_sources release_inputs)
  else()
    list(APPEND release_payload_sources "${PAYLOAD_GEN_DIR}/${name}/${name}.cpp" "${PAYLOAD_GEN_DIR}/${name}/${name}.crc.cpp"
      "${PAYLOAD_GEN_DIR}/${name}/${name}.pieces.cpp")
  endif()
endforeach()
write_payload_table("${RELEASE_GEN_DIR}")
add_library(payload_data_release STATIC EXCLUDE_FROM_ALL ${release_payload_sources} "${RELEASE_GEN_DIR}/payloadTable.cpp")
target_include_directories(payload_data_release PRIVATE "${PAYLOAD_GEN_DIR}")
target_compile_options(payload_data_release PRIVATE -O0 -w -fno-lto)
# The shared streams are made by payload_data's rules; it finishes first, so they never run twice.
add_dependencies(payload_data_release payload_data)

add_executable(vantrelDLSetup_release WIN32 EXCLUDE_FROM_ALL startup/main.cpp startup/quietTerminate.cpp resources/setup.rc)
target_link_libraries(vantrelDLSetup_release PRIVATE startup payload_data_release)
set_target_properties(vantrelDLSetup_release PROPERTIES PAYLOAD_DATA payload_data_release)
target_link_options(vantrelDLSetup_release PRIVATE -municode)
use_hardened_entry(vantrelDLSetup_release)
set_target_properties(vantrelDLSetup_release PROPERTIES
  OUTPUT_NAME vantrelDLSetup RUNTIME_OUTPUT_DIRECTORY "${RELEASE_BUILD_DIR}/unsigned")
release_link_small(vantrelDLSetup_release)

# assemble.sh OUTPUT_FOLDER signs the release setup and describes it (the tests use it too).
set(RELEASE_ASSEMBLE "${CMAKE_SOURCE_DIR}/release/assemble.sh" "$<TARGET_FILE:vantrelDLSetup_release>"
  "${PRODUCT_IDENTITY}")
# make release: the folder dist/release/.
add_custom_target(release
  COMMAND ${RELEASE_ASSEMBLE} "${DIST_DIR}/release"
  COMMENT "Assembling the signed release in ${DIST_DIR}/release"
  VERBATIM)
add_dependencies(release vantrelDLSetup_release)
