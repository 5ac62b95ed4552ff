# The language menu's pictures: one strip of 250 images of 16 x 16 pixels (32 bits with
# alpha), linked as the BITMAP resource "TIMAGELIST". Image 0 is an empty tick box, 1 a
# ticked box, 2 + i the flag of code i of the language manager's code list, 249 a grey
# picture. The flags are Debian's famfamfam-flag-png pictures (16 x 11), centred; nothing
# of them is kept in the repository.
#
#   add_flag_images(<target>)   links the resource into a Windows target.

set(FLAG_PICTURES_DIR "/usr/share/flags/countries/16x11" CACHE PATH "famfamfam flag pictures (16x11 PNG)")
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)

# The code order comes from the language manager's own table.
file(READ "${CMAKE_SOURCE_DIR}/language/languageTables.cpp" _flag_tables)
string(REGEX MATCH "countryCodeTable\\[\\] = {[^}]*}" _flag_block "${_flag_tables}")
string(REGEX MATCHALL "L\"[a-z][a-z]\"" _flag_codes "${_flag_block}")
list(LENGTH _flag_codes _flag_count)
if(NOT _flag_count EQUAL 247)
  message(FATAL_ERROR "flags.cmake: expected 247 codes in languageTables.cpp, found ${_flag_count}")
endif()

# Codes whose picture has a name of its own; "sl" at index 193 is Scotland.
set(_flag_named_ct catalonia)
set(_flag_named_en england)
set(_flag_named_eu europeanunion)
set(_flag_named_fa fam)
set(_flag_named_wa wales)

set(_flag_dir "${CMAKE_BINARY_DIR}/generated/flags")
set(_flag_inputs)
set(_flag_index 0)
foreach(_quoted IN LISTS _flag_codes)
  string(SUBSTRING "${_quoted}" 2 2 _code)
  if(_flag_index EQUAL 193)
    set(_name scotland)
  elseif(DEFINED _flag_named_${_code})
    set(_name ${_flag_named_${_code}})
  else()
    set(_name ${_code})
  endif()
  list(APPEND _flag_inputs "${FLAG_PICTURES_DIR}/${_name}.png")
  math(EXPR _flag_index "${_flag_index} + 1")
endforeach()

set(_flag_bmp "${_flag_dir}/countryImages.bmp")
set(_flag_rc "${_flag_dir}/countryImages.rc")
set(_flag_each -background none -gravity center -extent 16x16)
add_custom_command(
  OUTPUT "${_flag_bmp}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_flag_dir}"
  COMMAND ${IMAGEMAGICK_CONVERT}
    # the empty and the ticked box
    "(" -size 16x16 xc:none -fill white -stroke gray40 -draw "rectangle 2,2 13,13" ")"
    "(" -size 16x16 xc:none -fill white -stroke gray40 -draw "rectangle 2,2 13,13"
        -stroke black -strokewidth 2 -fill none -draw "polyline 4,8 7,11 12,4" ")"
    "(" ${_flag_inputs} ${_flag_each} ")"
    "(" -size 16x16 xc:gray60 ")"
    +append -alpha on -define bmp:format=bmp4 "BMP:${_flag_bmp}"
  DEPENDS ${_flag_inputs} "${CMAKE_SOURCE_DIR}/language/languageTables.cpp"
  VERBATIM)
file(WRITE "${_flag_rc}.in" "TIMAGELIST BITMAP \"${_flag_bmp}\"\n")
configure_file("${_flag_rc}.in" "${_flag_rc}" COPYONLY)
set_source_files_properties("${_flag_rc}" PROPERTIES OBJECT_DEPENDS "${_flag_bmp}")
add_custom_target(flag_images DEPENDS "${_flag_bmp}")

function(add_flag_images target)
  target_sources(${target} PRIVATE "${_flag_rc}")
  add_dependencies(${target} flag_images)
endfunction()
