# Runs one script test: quillmor --console SCRIPT, compares stdout and stderr with the files
# beside the script (no NAME.err: stderr must be empty), and the exit status with NAME.status
# (0 without it).
string(REGEX REPLACE "\\.kvs$" "" base "${SCRIPT}")
get_filename_component(dir "${SCRIPT}" DIRECTORY)
set(input_args)
if(EXISTS "${base}.in")
  set(input_args INPUT_FILE "${base}.in")
else()
  set(input_args INPUT_FILE /dev/null)
endif()
# Each run of a test has folders of its own, made anew: HOME, the XDG folders and TMPDIR
# point there, never at the user's. NAME.protection holds the groups of its protection
# setting, stored there by the program's own option.
string(MD5 config_id "${SCRIPT} ${LOCALE} ${ZONE}")
set(sandbox "${CMAKE_CURRENT_BINARY_DIR}/script-config/${config_id}")
file(REMOVE_RECURSE "${sandbox}")
set(config_home "${sandbox}/config")
file(MAKE_DIRECTORY "${config_home}/Quillmor" "${sandbox}/home" "${sandbox}/data"
  "${sandbox}/cache" "${sandbox}/tmp" "${sandbox}/runtime")
file(CHMOD "${sandbox}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} "${sandbox}/home")
set(ENV{XDG_CONFIG_HOME} "${config_home}")
set(ENV{XDG_DATA_HOME} "${sandbox}/data")
set(ENV{XDG_CACHE_HOME} "${sandbox}/cache")
set(ENV{XDG_RUNTIME_DIR} "${sandbox}/runtime")
set(ENV{TMPDIR} "${sandbox}/tmp")
if(EXISTS "${base}.protection")
  file(STRINGS "${base}.protection" groups LIMIT_COUNT 1)
  execute_process(COMMAND "${QUILLMOR}" --protection "${groups}" RESULT_VARIABLE stored)
  if(NOT stored EQUAL 0)
    message(FATAL_ERROR "the protection setting could not be stored")
  endif()
endif()
unset(ENV{QT_QPA_PLATFORM})
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
# Scripts with windows run on Qt's platform without a screen.
if(SCRIPT MATCHES "/tests/scripts/objects/")
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
# The locale and the time zone of the run (LOCALE and ZONE): C.UTF-8 and Japan's by default.
# The suite runs a second time under a locale with a decimal comma and another zone; a script
# whose output depends on the zone by its nature names its zone in NAME.zone.
if(NOT LOCALE)
  set(LOCALE C.UTF-8)
endif()
if(NOT ZONE)
  set(ZONE JST-9)
endif()
if(EXISTS "${base}.zone")
  file(STRINGS "${base}.zone" ZONE LIMIT_COUNT 1)
endif()
set(ENV{LC_ALL} "${LOCALE}")
set(ENV{TZ} "${ZONE}")
execute_process(
  COMMAND "${QUILLMOR}" --console "${SCRIPT}"
  WORKING_DIRECTORY "${dir}"
  ${input_args}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
  TIMEOUT 50)
set(failed FALSE)
# An expected file holds the output as it must be. Where a line holds text that is not ours
# (a library's message, a dictionary's reading), "{{any}}" stands for it: one or more
# characters of a line, so that what is ours (numbers, positions, the line's shape) is still
# checked and an upgrade of the library does not break the test.
function(compare what actual file)
  file(READ "${file}" expected)
  if(expected MATCHES "{{any}}")
    string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" pattern "${expected}")
    string(REPLACE "{{any}}" "[^\n]+" pattern "${pattern}")
    if(actual MATCHES "^${pattern}$")
      return()
    endif()
  elseif(actual STREQUAL expected)
    return()
  endif()
  message("---- ${what} differs from ${file}\n---- expected:\n${expected}\n---- actual:\n${actual}")
  set(failed TRUE PARENT_SCOPE)
endfunction()
if(EXISTS "${base}.out")
  compare(stdout "${out}" "${base}.out")
else()
  message("---- missing ${base}.out; stdout was:\n${out}")
  set(failed TRUE)
endif()
# Without NAME.err nothing may be written on stderr: a stray error message fails the test.
if(EXISTS "${base}.err")
  compare(stderr "${err}" "${base}.err")
elseif(NOT err STREQUAL "")
  message("---- stderr should be empty (there is no ${base}.err); it was:\n${err}")
  set(failed TRUE)
endif()
set(expected_status 0)
if(EXISTS "${base}.status")
  file(STRINGS "${base}.status" expected_status LIMIT_COUNT 1)
endif()
if(NOT "${status}" STREQUAL "${expected_status}")
  message("---- exit status ${status}, expected ${expected_status}\n---- stderr:\n${err}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "script test failed: ${SCRIPT}")
endif()
