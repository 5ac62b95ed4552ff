# The embedded payload: each payload file is compressed by payloadgen, turned into sources
# by payloadgen and compiled into the setup program.

# A release build points this at the real files; any file it lacks is built here.
set(PAYLOAD_INPUT_DIR "" CACHE PATH "Folder with payload files that replace the ones the build makes")
set(HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/host" CACHE PATH "The native build, which holds payloadgen")
set(PAYLOADGEN "${HOST_BUILD_DIR}/payloadgen")
set(PAYLOAD_GEN_DIR "${CMAKE_BINARY_DIR}/payload-generated")

# The input of payload file `name`: from PAYLOAD_INPUT_DIR when it holds one, else the build's own.
function(payload_input_of name out_var)
  if(PAYLOAD_INPUT_DIR AND EXISTS "${PAYLOAD_INPUT_DIR}/${name}")
    set(${out_var} "${PAYLOAD_INPUT_DIR}/${name}" PARENT_SCOPE)
  else()
    set(${out_var} "${CMAKE_BINARY_DIR}/payload-inputs/${name}" PARENT_SCOPE)
  endif()
endfunction()

# The stream of payload file `name` made from `input` in `gen_dir`/`name`/: compressed (with a
# restart point every 1,024,000 bytes of the file), its sources generated, its CRC-32 and its
# pieces recorded. Appends the three sources to the list `sources_var`;
# the further arguments are what the compression waits for besides the input.
function(add_payload_stream name input gen_dir sources_var)
  # One folder per file: the generator appends to collection files in its output folder.
  set(dir "${gen_dir}/${name}")
  add_custom_command(
    OUTPUT "${dir}/${name}.zip"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${PAYLOADGEN}" compress "${input}" "${dir}/${name}.zip"
    DEPENDS "${input}" ${ARGN} "${PAYLOADGEN}"
    COMMENT "Compressing payload file ${name}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${dir}/${name}.cpp" "${dir}/${name}.zip.h"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${dir}/allHeaders.txt" "${dir}/allVars.txt"
    COMMAND "${PAYLOADGEN}" generate "${dir}/${name}.zip" "${dir}/${name}"
    DEPENDS "${dir}/${name}.zip" "${PAYLOADGEN}"
    COMMENT "Generating the sources of payload file ${name}"
    VERBATIM)
  # The stream's CRC-32, which the setup checks before it writes anything.
  add_custom_command(
    OUTPUT "${dir}/${name}.crc.cpp"
    COMMAND "${PAYLOADGEN}" checksum "${dir}/${name}.zip" "${dir}/${name}"
    DEPENDS "${dir}/${name}.zip" "${PAYLOADGEN}"
    COMMENT "Recording the checksum of payload file ${name}"
    VERBATIM)
  # The parts of the stream that inflate alone, for the extraction on every core.
  add_custom_command(
    OUTPUT "${dir}/${name}.pieces.cpp"
    COMMAND "${PAYLOADGEN}" pieces "${dir}/${name}.zip" "${dir}/${name}"
    DEPENDS "${dir}/${name}.zip" "${PAYLOADGEN}"
    COMMENT "Recording the pieces of payload file ${name}"
    VERBATIM)
  set(${sources_var} ${${sources_var}} "${dir}/${name}.cpp" "${dir}/${name}.crc.cpp" "${dir}/${name}.pieces.cpp"
    PARENT_SCOPE)
endfunction()

# Writes the payload table into `gen_dir`/payloadTable.cpp. Each file's header is included
# as "<name>/<name>.zip.h": found beside the table first, then on the library's include path.
function(write_payload_table gen_dir)
  set(table_includes)
  set(table_entries)
  foreach(name ${PAYLOAD_FILES})
    string(REPLACE "." "_" stem "${name}")
    string(APPEND table_includes "#include \"${name}/${name}.zip.h\"\nextern const unsigned long ${stem}_streamCrc32;\n"
      "extern const PayloadPiece ${stem}_pieces[];\nextern const unsigned ${stem}_pieceCount;\n")
    string(APPEND table_entries
      "    {L\"${name}\", ${stem}_chunkPtrBuffer, ${stem}NumOfChunks, ${stem}_chunkNo_0_BufferSize,\n"
      "     ${stem}_last_chunk_BufferSize, ${stem}BufferSize, ${stem}_streamCrc32, ${stem}_pieces, ${stem}_pieceCount},\n")
  endforeach()
  list(LENGTH PAYLOAD_FILES payload_count)
  set(table_text "// Made by the build from the list of payload files.\n#include \"payload/payloadTable.h\"\n\n")
  string(APPEND table_text "${table_includes}\nconst PayloadFile payloadFiles[] = {\n${table_entries}};\n")
  string(APPEND table_text "const int payloadFileCount = ${payload_count};\n")
  file(WRITE "${gen_dir}/payloadTable.cpp.new" "${table_text}")
  configure_file("${gen_dir}/payloadTable.cpp.new" "${gen_dir}/payloadTable.cpp" COPYONLY)
endfunction()

set(payload_sources)
foreach(name ${PAYLOAD_FILES})
  payload_input_of(${name} input)
  add_payload_stream(${name} "${input}" "${PAYLOAD_GEN_DIR}" payload_sources payload_inputs)
endforeach()
write_payload_table("${PAYLOAD_GEN_DIR}")

add_library(payload_data STATIC ${payload_sources} "${PAYLOAD_GEN_DIR}/payloadTable.cpp")
target_include_directories(payload_data PRIVATE "${PAYLOAD_GEN_DIR}")
# Huge initialiser lists: no optimisation and no warnings are worth the compile time.
target_compile_options(payload_data PRIVATE -O0 -w -fno-lto)
