# The payload inputs that the build makes itself: the installed application, its
# uninstaller, the four language files and the two stand-in libraries. All eight land,
# under their shipped names, in ${PAYLOAD_BUILT_INPUTS_DIR}; the target payload_inputs
# stands for all of them being up to date.
#
# For a consumer: a custom command that reads them lists ${PAYLOAD_BUILT_INPUTS} in its
# DEPENDS, and its target depends on payload_inputs (the programs and libraries are
# outputs of other targets, which a file path alone does not order).

set(PAYLOAD_BUILT_INPUTS_DIR "${CMAKE_BINARY_DIR}/payload-inputs")
file(MAKE_DIRECTORY "${PAYLOAD_BUILT_INPUTS_DIR}")

# ---- the installed application
# The application's forms, files and log, shared by the program and its tests.
# The English language file is also built into the program: its texts when no English file
# beside it can be used.
set(BUILT_IN_ENGLISH_SOURCE "${CMAKE_BINARY_DIR}/generated/builtInEnglish.cpp")
file(READ "${CMAKE_SOURCE_DIR}/app/lang/vantrelDL_gb.xml.in" _english_file)
# The declaration names the encoding of the shipped file; a text in memory has none.
string(REGEX REPLACE "^<\\?xml[^>]*>\n?" "" _english_file "${_english_file}")
file(CONFIGURE OUTPUT "${BUILT_IN_ENGLISH_SOURCE}" CONTENT
  "// Made by cmake/apps.cmake from app/lang/vantrelDL_gb.xml.in.\nextern const wchar_t* const builtInEnglishLanguageFile;\nconst wchar_t* const builtInEnglishLanguageFile = LR\"vantrelDLxml(\${_english_file})vantrelDLxml\";\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/lang/vantrelDL_gb.xml.in")
add_library(app_core STATIC app/vantrelDL/mainForm.cpp app/vantrelDL/aboutForm.cpp
  app/vantrelDL/appFiles.cpp app/vantrelDL/appLanguage.cpp "${BUILT_IN_ENGLISH_SOURCE}")
target_link_libraries(app_core PUBLIC logviewer)
add_executable(app_vantrelDL WIN32 app/vantrelDL/main.cpp app/vantrelDL/vantrelDL.rc)
target_link_libraries(app_vantrelDL PRIVATE app_core)
target_link_options(app_vantrelDL PRIVATE -municode -s)
use_hardened_entry(app_vantrelDL)
add_flag_images(app_vantrelDL)
set_target_properties(app_vantrelDL PROPERTIES
  OUTPUT_NAME vantrelDL RUNTIME_OUTPUT_DIRECTORY "${PAYLOAD_BUILT_INPUTS_DIR}")

# ---- the uninstaller
# The uninstaller shares the library (folders, links, string table, the running-copy check)
# but not the setup's embedded payload.
add_library(uninstall_core STATIC app/uninst/uninstallPlan.cpp app/uninst/selfCopy.cpp app/uninst/uninstallSwitches.cpp)
target_link_libraries(uninstall_core PUBLIC language)
add_executable(app_vantrelDLUninst WIN32 app/uninst/main.cpp app/uninst/vantrelDLUninst.rc)
target_link_libraries(app_vantrelDLUninst PRIVATE uninstall_core)
target_link_options(app_vantrelDLUninst PRIVATE -municode -s)
use_hardened_entry(app_vantrelDLUninst)
set_target_properties(app_vantrelDLUninst PROPERTIES
  OUTPUT_NAME vantrelDLUninst RUNTIME_OUTPUT_DIRECTORY "${PAYLOAD_BUILT_INPUTS_DIR}")

# ---- the two library slots, filled by stand-ins of our own
foreach(lib libeay32 libssl32)
  add_library(stand_in_${lib} SHARED app/standin/standIn.c)
  target_compile_definitions(stand_in_${lib} PRIVATE STAND_IN_NAME="${lib}")
  # The executables get the static runtime from the toolchain file; a DLL asks for it here.
  target_link_options(stand_in_${lib} PRIVATE -static -static-libgcc -s)
  set_target_properties(stand_in_${lib} PROPERTIES
    PREFIX "" OUTPUT_NAME ${lib}
    RUNTIME_OUTPUT_DIRECTORY "${PAYLOAD_BUILT_INPUTS_DIR}"
    # The import libraries are not shipped: keep them out of the inputs' folder.
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/stand-in-import-libs")
endforeach()

# ---- the language files: UTF-8 sources in the repository, UTF-16LE + BOM + CR LF shipped
set(PAYLOAD_LANGUAGE_FILES)
foreach(code gb de fr es)
  set(source "${CMAKE_SOURCE_DIR}/app/lang/vantrelDL_${code}.xml.in")
  set(output "${PAYLOAD_BUILT_INPUTS_DIR}/vantrelDL_${code}.xml")
  add_custom_command(OUTPUT "${output}"
    COMMAND sh "${CMAKE_SOURCE_DIR}/app/lang/make-langfile.sh" "${source}" "${output}"
    DEPENDS "${source}" "${CMAKE_SOURCE_DIR}/app/lang/make-langfile.sh"
    COMMENT "Language file vantrelDL_${code}.xml"
    VERBATIM)
  list(APPEND PAYLOAD_LANGUAGE_FILES "${output}")
endforeach()

add_custom_target(payload_inputs ALL DEPENDS ${PAYLOAD_LANGUAGE_FILES})
add_dependencies(payload_inputs app_vantrelDL app_vantrelDLUninst stand_in_libeay32 stand_in_libssl32)

# The eight inputs in the order of the payload.
list(TRANSFORM PAYLOAD_FILES PREPEND "${PAYLOAD_BUILT_INPUTS_DIR}/" OUTPUT_VARIABLE PAYLOAD_BUILT_INPUTS)

# Each language file must be well-formed XML for a parser other than the one the program uses.
find_program(XMLLINT xmllint REQUIRED)
add_test(NAME lang.xmllint COMMAND ${XMLLINT} --noout
  "${PAYLOAD_BUILT_INPUTS_DIR}/vantrelDL_gb.xml" "${PAYLOAD_BUILT_INPUTS_DIR}/vantrelDL_de.xml"
  "${PAYLOAD_BUILT_INPUTS_DIR}/vantrelDL_fr.xml" "${PAYLOAD_BUILT_INPUTS_DIR}/vantrelDL_es.xml")

# The test of the inputs reads them, so they are built first whenever it is built, and it
# compares the English language file with the application's own form, so it compiles the
# form. Deferred to the end of the directory: the test target may be made after this file.
function(payload_inputs_wire_their_test)
  if(TARGET test_payloadInputs)
    add_dependencies(test_payloadInputs payload_inputs)
    target_link_libraries(test_payloadInputs PRIVATE app_core)
  endif()
  if(TARGET test_app)
    target_link_libraries(test_app PRIVATE app_core)
  endif()
  if(TARGET test_keyboard)
    target_link_libraries(test_keyboard PRIVATE app_core)
  endif()
  if(TARGET test_accessibility)
    target_link_libraries(test_accessibility PRIVATE app_core)
  endif()
  if(TARGET test_highContrast)
    target_link_libraries(test_highContrast PRIVATE app_core)
  endif()
  if(TARGET test_uninstall)
    target_link_libraries(test_uninstall PRIVATE uninstall_core)
  endif()
  if(TARGET test_appFallback)
    target_link_libraries(test_appFallback PRIVATE app_core)
  endif()
  if(TARGET test_logFileRules)
    target_link_libraries(test_logFileRules PRIVATE uninstall_core)
  endif()
endfunction()
cmake_language(DEFER CALL payload_inputs_wire_their_test)
