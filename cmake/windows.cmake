# The Windows programs, cross-built, and their tests run under Wine.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# Every system library except kernel32 and the C runtime is delay-loaded (delayed_<name>).
include(cmake/delayLoad.cmake)

add_library(classlib_core STATIC ${CLASSLIB_CORE_SOURCES} classlib/SysUtilsWin.cpp)
target_link_libraries(classlib_core PUBLIC delayed_shell32 delayed_user32)

sorted_glob(CLASSLIB_GUI_SOURCES classlib/*.cpp)
list(REMOVE_ITEM CLASSLIB_GUI_SOURCES ${CLASSLIB_CORE_ALL} ${CMAKE_SOURCE_DIR}/classlib/SysUtilsHost.cpp
  ${CMAKE_SOURCE_DIR}/classlib/SysUtilsWin.cpp)
add_library(classlib_gui STATIC ${CLASSLIB_GUI_SOURCES})
target_link_libraries(classlib_gui PUBLIC classlib_core delayed_comctl32 delayed_comdlg32 delayed_shell32
  delayed_ole32 delayed_oleaut32 delayed_oleacc delayed_gdi32 delayed_user32 uuid)

# The portable payload code (compression wrapper, generator) with Debian's MinGW zlib.
if(PAYLOAD_CORE_SOURCES)
  add_library(payload_core STATIC ${PAYLOAD_CORE_SOURCES})
  target_link_libraries(payload_core PUBLIC classlib_core z)
  add_library(payload_tools STATIC ${PAYLOAD_TOOL_SOURCES})
  target_link_libraries(payload_tools PUBLIC payload_core)
else()
  add_library(payload_core INTERFACE)
  add_library(payload_tools INTERFACE)
endif()

# The layers above classlib and payload, one library per folder, each linking only the
# layers below it (cmake/layers.cmake checks that each links on its own).
sorted_glob(WINUTIL_SOURCES winutil/*.cpp)
add_library(winutil STATIC ${WINUTIL_SOURCES})
target_link_libraries(winutil PUBLIC product classlib_gui delayed_advapi32 delayed_psapi delayed_shlwapi)

sorted_glob(LANGUAGE_SOURCES language/*.cpp)
include(cmake/licence.cmake)
add_library(language STATIC ${LANGUAGE_SOURCES} "${THIRD_PARTY_LICENCE_SOURCE}")
target_link_libraries(language PUBLIC winutil)

# The log viewer sits above the language manager, which it uses.
sorted_glob(LOGVIEWER_SOURCES logviewer/*.cpp)
add_library(logviewer STATIC ${LOGVIEWER_SOURCES})
target_link_libraries(logviewer PUBLIC language delayed_oleacc)

# The setup process's state that the wizard reads and start-up decides: privilege level,
# exit code.
sorted_glob(SETUPSTATE_SOURCES setupstate/*.cpp)
add_library(setupstate STATIC ${SETUPSTATE_SOURCES})

# The wizard reaches the embedded payload through its table: payload_data (cmake/payload.cmake),
# or the archive a program names in its PAYLOAD_DATA property (the signed release links the
# same code with its own payload). Named here, it comes after the wizard on every link line.
sorted_glob(WIZARD_SOURCES wizard/*.cpp)
add_library(wizard STATIC ${WIZARD_SOURCES})
target_link_libraries(wizard PUBLIC setupstate logviewer payload_core
  "$<IF:$<BOOL:$<TARGET_PROPERTY:PAYLOAD_DATA>>,$<TARGET_PROPERTY:PAYLOAD_DATA>,payload_data>")

# The setup program compiles its entry files in itself: main.cpp, quietTerminate.cpp and the
# hardened entry (which every program gets, cmake/delayLoad.cmake).
sorted_glob(STARTUP_SOURCES startup/*.cpp)
list(REMOVE_ITEM STARTUP_SOURCES ${CMAKE_SOURCE_DIR}/startup/main.cpp ${CMAKE_SOURCE_DIR}/startup/hardenedEntry.cpp
  ${CMAKE_SOURCE_DIR}/startup/quietTerminate.cpp)
add_library(startup STATIC ${STARTUP_SOURCES})
target_link_libraries(startup PUBLIC wizard)

# The resource compiler does not see the files a script includes: name them, so that a
# changed manifest or picture is linked in again.
set_source_files_properties(resources/setup.rc resources/test.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/resources/setup.manifest;${CMAKE_SOURCE_DIR}/resources/setup.ico;${CMAKE_SOURCE_DIR}/resources/logo.bmp;${CMAKE_SOURCE_DIR}/resources/banner.bmp;${CMAKE_SOURCE_DIR}/product/version.h")
set_source_files_properties(app/vantrelDL/vantrelDL.rc app/uninst/vantrelDLUninst.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/app.manifest;${CMAKE_SOURCE_DIR}/product/version.h")
add_executable(vantrelDLSetup WIN32 startup/main.cpp startup/quietTerminate.cpp resources/setup.rc)
target_link_libraries(vantrelDLSetup PRIVATE startup)
target_link_options(vantrelDLSetup PRIVATE -municode)
use_hardened_entry(vantrelDLSetup)
set_target_properties(vantrelDLSetup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR})
release_link_small(vantrelDLSetup)

# The flag pictures of the language menu, made from Debian's flag set at build time.
include(cmake/flags.cmake)
# The payload inputs that the build makes: application, uninstaller, language files, stand-in DLLs.
include(cmake/apps.cmake)
# ... and the embedded payload made from them.
include(cmake/payload.cmake)
# The payload is linked into each program, not into the wizard: the signed release links
# the same code with its own payload (cmake/signedRelease.cmake).
target_link_libraries(vantrelDLSetup PRIVATE payload_data)
include(cmake/signedRelease.cmake)

# Drives the wizard from outside for make run and the end-to-end tests.
add_executable(wizardctl tests/tools/wizardctl.cpp)
target_link_options(wizardctl PRIVATE -municode)

# Each test program tests/test_*.cpp is one CTest entry, run under Wine in the build's own prefix.
set(WINE_TEST_PREFIX "${CMAKE_BINARY_DIR}/wineprefix-test")
set(WINE_RUN "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh")
add_test(NAME wine.prefix COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh ${WINE_TEST_PREFIX} null)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh ${WINE_TEST_PREFIX} stop)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

# A folder nobody may write into and a full disk (drive Q:), where this machine can make them.
set(TEST_FIXTURE_DIR "${CMAKE_BINARY_DIR}/disk-fixtures")
add_test(NAME fixtures.disks COMMAND ${CMAKE_SOURCE_DIR}/tests/fixtures/disk-fixtures.sh setup
  ${TEST_FIXTURE_DIR} ${WINE_TEST_PREFIX})
set_tests_properties(fixtures.disks PROPERTIES FIXTURES_SETUP disks FIXTURES_REQUIRED wine)
add_test(NAME fixtures.disks.cleanup COMMAND ${CMAKE_SOURCE_DIR}/tests/fixtures/disk-fixtures.sh cleanup
  ${TEST_FIXTURE_DIR} ${WINE_TEST_PREFIX})
set_tests_properties(fixtures.disks.cleanup PROPERTIES FIXTURES_CLEANUP disks)

# Tests that install into the shell folders (documents, start menu, desktop) or write the
# installed-programs entry take turns, and so do tests of the wizard's first state, which
# reads that entry (test_startup once showed another test's installation folder).
set(SHELL_FOLDER_TESTS test_installRun test_installEngine test_keyboard test_accessibility test_pageFlow test_shortcut test_installFolder test_installSafety
  test_installedProgramEntry test_startup test_downgradeCheck)
# Tests that start the installed application (vantrelDL.exe) or look for a running copy of it
# in the process list take turns: the prefix has one process list for all of them (the
# running-copy check once found another test's vantrelDL.exe).
set(RUNNING_COPY_TESTS test_procInfo test_pageFlow test_installSafety)
# Tests that fill the full disk (drive Q:) take turns.
set(FULL_DISK_TESTS test_extraction test_installSafety test_installEngine)
# Tests of the keyboard focus and the active window run alone: a window that another test
# program shows meanwhile takes the activation (all programs share the prefix's desktop).
# So does the high-contrast test, which sets the desktop's colours for a while.
set(FOCUS_TESTS test_keyboard test_systemMessageBox test_highContrast)

sorted_glob(WINDOWS_TESTS tests/test_*.cpp)
foreach(source ${WINDOWS_TESTS})
  get_filename_component(name ${source} NAME_WE)
  # A failed close of a handle ends the test program (tests/support/handleCloseChecks.cpp).
  add_executable(${name} ${source} tests/support/handleCloseChecks.cpp resources/test.rc)
  target_link_libraries(${name} PRIVATE gtest_main startup payload_data payload_tools)
  add_test(NAME win.${name} COMMAND ${WINE_RUN} --gtest ${WINE_TEST_PREFIX} $<TARGET_FILE:${name}>)
  set_tests_properties(win.${name} PROPERTIES FIXTURES_REQUIRED "wine;disks"
    ENVIRONMENT "GTEST_COLOR=no;TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};TEST_BUILD_DIR=${CMAKE_BINARY_DIR};TEST_FIXTURE_DIR=${TEST_FIXTURE_DIR};PAYLOAD_INPUT_DIR=${PAYLOAD_INPUT_DIR}")
  if(name IN_LIST SHELL_FOLDER_TESTS)
    set_tests_properties(win.${name} PROPERTIES RESOURCE_LOCK shell_folders)
  endif()
  if(name IN_LIST FULL_DISK_TESTS)
    set_property(TEST win.${name} APPEND PROPERTY RESOURCE_LOCK full_disk)
  endif()
  if(name IN_LIST RUNNING_COPY_TESTS)
    set_property(TEST win.${name} APPEND PROPERTY RESOURCE_LOCK running_copy)
  endif()
  if(name IN_LIST FOCUS_TESTS)
    set_tests_properties(win.${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()

add_flag_images(test_languageManager)

# End to end: the real setup program, driven through its windows' own messages.
add_test(NAME e2e.licence_page COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/licence-page.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>)
set_tests_properties(e2e.licence_page PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
add_test(NAME e2e.install COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/install.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl> ${CMAKE_BINARY_DIR}/payload-inputs)
set_tests_properties(e2e.install PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
add_test(NAME e2e.damaged_payload COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/damaged-payload.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>
  ${PAYLOAD_GEN_DIR}/vantrelDL_gb.xml/vantrelDL_gb.xml.zip)
set_tests_properties(e2e.damaged_payload PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
add_test(NAME e2e.app COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/app.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>)
set_tests_properties(e2e.app PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)

# Unattended installations: switches, exit codes, the installed-programs entry, upgrades
# and the quiet uninstall.
add_test(NAME e2e.silent COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/silent.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl> ${CMAKE_BINARY_DIR}/payload-inputs
  ${TEST_FIXTURE_DIR})
set_tests_properties(e2e.silent PROPERTIES FIXTURES_REQUIRED "wine;disks" RUN_SERIAL TRUE)

# What deployment tools rely on: real exit codes through the relaunch, refused words and logs,
# no silent downgrade, a running program closed and started again.
add_test(NAME e2e.fleets COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/fleets.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>)
set_tests_properties(e2e.fleets PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE TIMEOUT 900)

# The signed release as make release assembles it (with the test key): signatures, winget
# manifests, their switches and return codes in real runs, and the failures of bad keys.
add_test(NAME e2e.release COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/release.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup_release> ${PRODUCT_IDENTITY} $<TARGET_FILE:wizardctl>
  ${TEST_FIXTURE_DIR} ${CMAKE_BINARY_DIR}/release-test ${PAYLOAD_GEN_DIR}/vantrelDL_gb.xml/vantrelDL_gb.xml.zip)
set_tests_properties(e2e.release PROPERTIES FIXTURES_REQUIRED "wine;disks" RUN_SERIAL TRUE)

# The uninstaller's copy removes its own folder in the temporary folder and nothing else.
add_test(NAME e2e.uninstall_cleanup COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/uninstall-cleanup.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup>)
set_tests_properties(e2e.uninstall_cleanup PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE TIMEOUT 600)
# A recorded backup that is a second name of the running uninstaller goes with its copy.
add_test(NAME e2e.uninstall_own_backup COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/uninstall-own-backup.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup>)
set_tests_properties(e2e.uninstall_own_backup PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE TIMEOUT 600)

# Planted DLLs of common names never run: beside the setup, the application, the uninstaller
# and in the temporary folder; and the programs import only what the system protects.
include(cmake/plantedDlls.cmake)
add_test(NAME e2e.planted_dlls COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/planted-dlls.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl> ${PLANTED_DLL_DIR})
set_tests_properties(e2e.planted_dlls PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)
find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME imports.system_only COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/imports.sh ${MINGW_OBJDUMP}
  $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:app_vantrelDL> $<TARGET_FILE:app_vantrelDLUninst>)
add_test(NAME manifests.dpi_aware COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/manifests.sh
  $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:app_vantrelDL> $<TARGET_FILE:app_vantrelDLUninst>)
# Uninstalling from a folder with non-Latin letters removes everything, links included.
add_test(NAME e2e.nonlatin_folder COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/nonlatin-folder.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>)
set_tests_properties(e2e.nonlatin_folder PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE)

# Runs that meet: one run at a time (a wizard holds the product's lock), and two silent
# setups, or a setup and the quiet uninstaller, started at several offsets.
add_test(NAME sweep.runs_meet COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/runs-meet.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> $<TARGET_FILE:wizardctl>)
set_tests_properties(sweep.runs_meet PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE LABELS sweep)
# The kill sweep: the silent setup killed at its k-th file-system event (the host tool
# killAtEvent), fresh and as an upgrade. make test runs every 7th kill point, make
# test-kill-sweep all of them (label sweep_all). make test leaves out tests labelled
# pending (none for now).
set(KILL_AT_EVENT "${HOST_BUILD_DIR}/killAtEvent")
add_test(NAME sweep.kill_points COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/kill-sweep.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> ${KILL_AT_EVENT} ${CMAKE_BINARY_DIR}/kill-sweep 7)
set_tests_properties(sweep.kill_points PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE TIMEOUT 1800
  LABELS sweep)
add_test(NAME sweep.kill_points_all COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/kill-sweep.sh
  ${WINE_TEST_PREFIX} $<TARGET_FILE:vantrelDLSetup> ${KILL_AT_EVENT} ${CMAKE_BINARY_DIR}/kill-sweep-all 1)
set_tests_properties(sweep.kill_points_all PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE TIMEOUT 7200
  LABELS sweep_all)

# payloadgen also runs under Wine.
if(EXISTS ${CMAKE_SOURCE_DIR}/payload/payloadgen.cpp)
  add_executable(payloadgen payload/payloadgen.cpp)
  target_link_libraries(payloadgen PRIVATE payload_tools)
endif()

# Benchmarks of the Windows code: bench/win_*.cpp, run under Wine by `make bench`.
sorted_glob(WIN_BENCHES bench/win_*.cpp)
foreach(source ${WIN_BENCHES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source} resources/test.rc)
  target_link_libraries(${name} PRIVATE startup payload_data payload_tools)
  target_link_options(${name} PRIVATE -municode)
endforeach()
