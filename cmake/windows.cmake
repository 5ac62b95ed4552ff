# The Windows programs, cross-built, and their tests run under Wine.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

add_library(classlib_core STATIC ${CLASSLIB_CORE_SOURCES} classlib/SysUtilsWin.cpp)

add_library(classlib_gui STATIC
  classlib/Graphics.cpp classlib/Controls.cpp classlib/StdCtrls.cpp classlib/ExtCtrls.cpp
  classlib/ComCtrls.cpp classlib/Forms.cpp classlib/Dialogs.cpp classlib/Themes.cpp)
target_link_libraries(classlib_gui PUBLIC classlib_core comctl32 shell32 ole32 gdi32 user32 uuid)

add_library(language_core STATIC language/stringRes.cpp language/licenceText.cpp)
target_link_libraries(language_core PUBLIC classlib_core)

# Start-up, wizard and the helpers it needs: everything of the setup program but its entry.
add_library(setup_core STATIC
  startup/startup.cpp startup/procInfo.cpp startup/elevation.cpp startup/osVersion.cpp winutil/trace.cpp
  wizard/mainDlg.cpp wizard/productSettings.cpp
  winutil/folders.cpp)
target_link_libraries(setup_core PUBLIC classlib_gui language_core advapi32 psapi)

add_executable(vantrelDLSetup WIN32 startup/main.cpp resources/setup.rc)
target_link_libraries(vantrelDLSetup PRIVATE setup_core)
target_link_options(vantrelDLSetup PRIVATE -municode)
set_target_properties(vantrelDLSetup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR})

# Each test program is one CTest entry run under Wine in the build's own prefix.
set(WINE_TEST_PREFIX "${CMAKE_BINARY_DIR}/wineprefix-test")
set(WINE_RUN "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh")
add_test(NAME wine.prefix COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh ${WINE_TEST_PREFIX} null)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh ${WINE_TEST_PREFIX} stop)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

function(add_wine_test name)
  add_executable(${name} ${ARGN} resources/test.rc)
  target_link_libraries(${name} PRIVATE gtest_main setup_core)
  add_test(NAME win.${name} COMMAND ${WINE_RUN} ${WINE_TEST_PREFIX} $<TARGET_FILE:${name}>)
  set_tests_properties(win.${name} PROPERTIES FIXTURES_REQUIRED wine
    ENVIRONMENT "GTEST_COLOR=no;TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

add_wine_test(test_strings tests/test_strings.cpp)
add_wine_test(test_stringres tests/test_stringres.cpp)
add_wine_test(test_startup tests/test_startup.cpp)
add_wine_test(test_mainDlg tests/test_mainDlg.cpp)

# Drives the wizard from outside for make run and the end-to-end tests.
add_executable(wizardctl tests/tools/wizardctl.cpp)
target_link_options(wizardctl PRIVATE -municode)

# End to end: the real setup program, driven through its windows' own messages.
add_test(NAME e2e.licence_page COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/licence-page.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>)
set_tests_properties(e2e.licence_page PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
