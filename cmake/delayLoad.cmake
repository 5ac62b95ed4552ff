# System libraries loaded late, through the system folder only.
#
# A DLL in a program's import table is loaded before the program's first line runs, with
# the program's own folder searched first; so is every DLL that one of those imports in
# turn. Our programs therefore import only kernel32 and the C runtime (both always taken
# from the system) and reach every other system library through delay-load import
# libraries: the first call loads the DLL, after the hardened entry (startup/hardenedEntry.cpp)
# has restricted the search to the system folder.
#
# For each library below this makes, at configure time, a delay-load import library from
# the toolchain's ordinary import library (same exported names) and an imported target
# `delayed_<name>` to link instead of `<name>`.
set(DELAY_LOADED_SYSTEM_LIBRARIES user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 oleacc advapi32 psapi shlwapi)

find_program(MINGW_NM NAMES x86_64-w64-mingw32-nm REQUIRED)
find_program(MINGW_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
set(DELAY_IMPORT_DIR "${CMAKE_BINARY_DIR}/delay-import")
file(MAKE_DIRECTORY "${DELAY_IMPORT_DIR}")

foreach(name ${DELAY_LOADED_SYSTEM_LIBRARIES})
  find_library(IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED)
  set(delayLib "${DELAY_IMPORT_DIR}/libdelayed_${name}.a")
  if(NOT EXISTS "${delayLib}" OR "${IMPORT_LIB_${name}}" IS_NEWER_THAN "${delayLib}")
    # Every import symbol (__imp_Name) of the ordinary library names one export.
    execute_process(COMMAND ${MINGW_NM} -g --defined-only "${IMPORT_LIB_${name}}"
      OUTPUT_VARIABLE symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "__imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE "^__imp_" "")
    list(REMOVE_DUPLICATES imports)
    list(SORT imports)
    list(JOIN imports "\n" exports)
    file(WRITE "${DELAY_IMPORT_DIR}/${name}.def" "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
    execute_process(COMMAND ${MINGW_DLLTOOL} --input-def "${DELAY_IMPORT_DIR}/${name}.def"
      --dllname ${name}.dll --output-delaylib "${delayLib}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  add_library(delayed_${name} STATIC IMPORTED)
  set_target_properties(delayed_${name} PROPERTIES IMPORTED_LOCATION "${delayLib}")
endforeach()

# Gives a program the hardened entry: it restricts the DLL search, then starts the C runtime.
function(use_hardened_entry target)
  target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/startup/hardenedEntry.cpp")
  target_link_options(${target} PRIVATE -Wl,--entry,hardenedEntry)
endfunction()
