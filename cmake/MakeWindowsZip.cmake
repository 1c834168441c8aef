# cmake -DSOURCE=... -DSTAGE=... -DZIP=... -DDEMO=... -DSTRIP=... -DPROGRAMS=a;b;c -P MakeWindowsZip.cmake
# Stages the Windows zip's folder and packs it. Texts get Windows line ends.
if(NOT EXISTS "${DEMO}")
  message(FATAL_ERROR "no ${DEMO}: build the Linux givro_demo first (./setup windows does)")
endif()
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is needed to turn the manual pages into text (Debian package groff-base)")
endif()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/man")

# The build keeps its debugging information; a sysop's copy needs none.
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name "${program}" NAME)
  execute_process(COMMAND "${STRIP}" -o "${STAGE}/${name}" "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program} into the zip")
  endif()
endforeach()

# Windows' editors read LF well today, but Notepad of older systems does not.
function(write_with_crlf path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

foreach(page givro givromgr dsz)
  # Plain text: no overstriking for bold and underline, no colour.
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u "${SOURCE}/man/${page}.1"
    OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "cannot render man/${page}.1: ${errors}")
  endif()
  write_with_crlf("${STAGE}/man/${page}.txt" "${text}")
endforeach()

file(READ "${SOURCE}/README.md" text)
write_with_crlf("${STAGE}/README.md" "${text}")
file(READ "${SOURCE}/cmake/debian/copyright" text)
write_with_crlf("${STAGE}/COPYRIGHT.txt" "${text}")

# GIVRO.CFG names dsz.exe where the README's Windows section installs it.
execute_process(COMMAND "${DEMO}" --sample "${STAGE}/sample-door" "C:\\GIVRO\\dsz.exe" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make the sample door folder")
endif()

get_filename_component(stage_parent "${STAGE}" DIRECTORY)
get_filename_component(stage_name "${STAGE}" NAME)
file(REMOVE "${ZIP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip "${stage_name}"
  WORKING_DIRECTORY "${stage_parent}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()
message(STATUS "Built ${ZIP}")
