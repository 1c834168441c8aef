# Sources that have no Windows side yet: the Windows build leaves them out, and with them
# the programs and test programs that need them. Each line goes once its file builds there.
set(GIVRO_WINDOWS_PENDING)

# Programs that cannot link on Windows yet.
set(GIVRO_WINDOWS_PENDING_TARGETS)

# Leaves the pending sources out of every target below Dir, and the pending programs and
# the test programs that lost a source out of the default build.
function(givro_leave_out_pending dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "LIBRARY|EXECUTABLE")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(kept)
    set(lost FALSE)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE full)
      cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative IN_LIST GIVRO_WINDOWS_PENDING)
        set(lost TRUE)
      else()
        list(APPEND kept ${source})
      endif()
    endforeach()
    if(lost AND NOT kept)
      # A target with nothing left still needs one source.
      file(WRITE ${CMAKE_BINARY_DIR}/pending_empty.cpp "int main() { return 1; }\n")
      set(kept ${CMAKE_BINARY_DIR}/pending_empty.cpp)
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    if(target IN_LIST GIVRO_WINDOWS_PENDING_TARGETS OR (lost AND type STREQUAL "EXECUTABLE"))
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    givro_leave_out_pending(${subdir})
  endforeach()
endfunction()
