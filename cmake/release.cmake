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
endif()

# file(GLOB) with its result sorted, so that the order of sources (and so of objects in
# archives and images) never depends on the file system.
macro(sorted_glob var)
  file(GLOB ${var} CONFIGURE_DEPENDS ${ARGN})
  list(SORT ${var})
endmacro()

# The shipped programs: unused sections dropped, no symbols.
function(release_link_small)
  foreach(target ${ARGN})
    target_link_options(${target} PRIVATE -Wl,--gc-sections -s)
  endforeach()
endfunction()
