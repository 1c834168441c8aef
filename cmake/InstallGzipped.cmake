# Files installed compressed, as Debian wants manual pages and changelogs: gzip's best
# compression and no name or time in the header, so that a rebuild gives the same bytes.
# They are compressed when the build is configured; a change to the source configures it
# again at the next build.
include_guard(GLOBAL)
find_program(GIVRO_GZIP gzip REQUIRED)

# givro_install_gzipped(SOURCE DESTINATION) installs SOURCE as its name with .gz into
# DESTINATION.
function(givro_install_gzipped source destination)
  get_filename_component(name "${source}" NAME)
  set(compressed "${CMAKE_CURRENT_BINARY_DIR}/${name}.gz")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  execute_process(COMMAND "${GIVRO_GZIP}" -9nc "${source}" OUTPUT_FILE "${compressed}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${source}")
  endif()
  install(FILES "${compressed}" DESTINATION "${destination}")
endfunction()
