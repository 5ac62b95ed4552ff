# DLLs under common system names, each writing "<name>.loaded" beside itself when a process
# loads it: the end-to-end tests plant them beside our programs and in the temporary folder
# and check that none of them ever runs. Built into ${PLANTED_DLL_DIR}.
set(PLANTED_DLL_DIR "${CMAKE_BINARY_DIR}/planted-dlls")
set(PLANTED_DLL_NAMES
  # what the programs import or load, directly or through the shell
  user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 advapi32 psapi shlwapi msvcrt
  # what system DLLs load in turn, and names that planting attacks commonly use
  version uxtheme cryptbase dwmapi propsys userenv shcore imm32 winmm msimg32 msctf sspicli
  rpcrt4 combase win32u sechost kernelbase ucrtbase bcrypt crypt32 setupapi cfgmgr32
  windowscodecs profapi ntmarta dbghelp wintrust urlmon wininet netapi32 secur32 mpr riched20
  msxml3 msxml6 usp10 gdiplus textinputframework explorerframe linkinfo ntshrui cscapi
  edputil wldp apphelp dxgi d3d11 opengl32 winhttp iphlpapi dnsapi ws2_32 wtsapi32)
foreach(name ${PLANTED_DLL_NAMES})
  add_library(planted_${name} SHARED EXCLUDE_FROM_ALL tests/fixtures/plantedDll.c)
  # No C runtime: the entry is the DLL's own, and kernel32 its only import.
  target_link_options(planted_${name} PRIVATE -nostdlib -Wl,--entry,plantedDllEntry -s)
  target_link_libraries(planted_${name} PRIVATE kernel32)
  set_target_properties(planted_${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY "${PLANTED_DLL_DIR}"
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/planted-dll-import-libs")
  list(APPEND PLANTED_DLL_TARGETS planted_${name})
endforeach()
add_custom_target(planted_dlls ALL DEPENDS ${PLANTED_DLL_TARGETS})
