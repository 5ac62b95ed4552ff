# The layer order, bottom first. Each folder is one library (classlib two: its portable
# core and its forms) that links only the layers below it; a layer may use any layer
# below it and none above. The program folders sit on top: app/ may use the layers up to
# logviewer/ (not the setup's own setupstate/, wizard/, startup/), release/ only product/.
set(LAYER_ORDER product classlib payload winutil language logviewer setupstate wizard startup)
set(LAYER_PROGRAM_FOLDERS app=logviewer release=product)

# The include check: a lower folder that includes a header of a higher one fails the
# build. Header-only use never shows at link time, so this complements the link check.
find_program(PYTHON3 NAMES python3 REQUIRED)
list(JOIN LAYER_ORDER "," _layer_list)
add_custom_target(layer_includes ALL
  COMMAND ${PYTHON3} "${CMAKE_SOURCE_DIR}/scripts/check-layer-includes.py" "${CMAKE_SOURCE_DIR}"
    ${_layer_list} ${LAYER_PROGRAM_FOLDERS}
  COMMENT "Checking that no folder includes a higher layer"
  VERBATIM)

# The link check (Windows build): each layer's archive, whole, linked into a DLL with only
# what the layer itself links (the layers below it). A PE DLL may leave no symbol
# undefined, so a call from a layer into a higher one fails this link even where the
# programs, which link every layer, would hide it. `target` is the layer's library.
function(check_layer_links target)
  set(dll layer_check_${target})
  add_library(${dll} SHARED "${LAYER_CHECK_SOURCE}")
  target_link_libraries(${dll} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  # Nothing is exported and nothing ships: no export table, no symbols, no import library.
  target_link_options(${dll} PRIVATE -static -static-libgcc -s -Wl,--exclude-all-symbols)
  set_target_properties(${dll} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layer-check"
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layer-check")
endfunction()

if(WIN32)
  set(LAYER_CHECK_SOURCE "${CMAKE_BINARY_DIR}/layer-check/layerCheck.cpp")
  file(CONFIGURE OUTPUT "${LAYER_CHECK_SOURCE}"
    CONTENT "// The body of the layer-check DLLs: the layer's archive, linked whole, is all they hold.\n")
  foreach(target product classlib_core classlib_gui payload_core payload_tools winutil language logviewer setupstate wizard startup)
    check_layer_links(${target})
  endforeach()
endif()

# The include check itself, on a small tree with every kind of include it must judge:
# upward by folder name, by relative path and from classlib/, a program folder above its
# top layer; and own, lower, bare, classlib and system includes that pass.
if(NOT WIN32)
  add_test(NAME layers.include_check
    COMMAND sh -c "\"$0\" \"$1\" \"$2\" classlib,low,high app=low 2>\"$3\"; test $? -eq 1 && diff -u \"$4\" \"$3\""
      ${PYTHON3} "${CMAKE_SOURCE_DIR}/scripts/check-layer-includes.py" "${CMAKE_SOURCE_DIR}/tests/fixtures/layer-includes"
      "${CMAKE_BINARY_DIR}/layer-includes.out" "${CMAKE_SOURCE_DIR}/tests/fixtures/layer-includes.expected")
endif()
