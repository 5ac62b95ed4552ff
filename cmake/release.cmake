# Release flags, kept in this one file: reproducible outputs and a small setup program.
#
# Reproducible: two clean builds of one commit, in different folders and at different
# times, give the same bytes (scripts/check-reproducible.sh checks it). Nothing the build
# writes may depend on the time or on where the tree lies:
#   - no build paths: __FILE__ and any debug text name files relative to the tree;
#   - no dates: the linker writes no time stamp into the PE header and no build id,
#     archives hold zero dates, owners and modes;
#   - a fixed order: every globbed source list is sorted (see sorted_glob below).
# Small: only what the setup program uses stays in its image (every function and object in
# its own section, unused sections dropped at link time), without symbols.
#
# This file is included before any target exists, so that the compile options reach all
# of them; release_link_small() is called once the shipped programs are defined.

# The binary folder lies inside the source folder in the usual layout; GCC tries the
# later option first, so the binary folder's mapping comes last.
add_compile_options(
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")

foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()

if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp -Wl,--build-id=none)
  # Lets the linker drop what nobody calls; costs nothing at run time.
  add_compile_options(-ffunction-sections -fdata-sections)
  # Our code is not where the setup spends its time (zlib and the file system are), so it
  # is compiled for size.
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
  endforeach()
  # Link-time optimisation of the shipped programs: the compiler sees the whole program at
  # their link, inlines across files and drops what no caller reaches. The objects keep their
  # machine code too (fat), so that the archives need no linker plugin and the tests, linked
  # without it, run the code as compiled; the generated payload sources opt out (their huge
  # initialiser lists gain nothing and would cost minutes).
  option(SETUP_LTO "Link-time optimisation of the shipped Windows programs" ON)
  if(SETUP_LTO)
    add_compile_options(-flto -ffat-lto-objects)
  endif()
endif()

# file(GLOB) with its result sorted, so that the order of sources (and so of objects in
# archives and images) never depends on the file system.
macro(sorted_glob var)
  file(GLOB ${var} CONFIGURE_DEPENDS ${ARGN})
  list(SORT ${var})
endmacro()

# The shipped programs: unused sections dropped, no symbols, optimised at the link as one
# partition (several partitions make GCC 12's MinGW linker plugin fail).
function(release_link_small)
  foreach(target ${ARGN})
    target_link_options(${target} PRIVATE -Wl,--gc-sections -s)
    if(WIN32 AND SETUP_LTO)
      target_link_options(${target} PRIVATE -flto=auto -flto-partition=one)
      set_target_properties(${target} PROPERTIES OPTIMISED_AT_LINK ON)
    endif()
  endforeach()
endfunction()

# Every other program and library links the objects' machine code: the linker plugin would
# otherwise optimise them all (and fails on several partitions). -fno-lto anywhere on a link
# line turns the optimisation off, so it goes only to those links, once all targets exist.
function(link_the_rest_without_lto)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(optimised ${target} OPTIMISED_AT_LINK)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" AND NOT optimised)
      target_link_options(${target} PRIVATE -fno-lto)
    endif()
  endforeach()
endfunction()
if(WIN32 AND SETUP_LTO)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL link_the_rest_without_lto)
endif()
