# The Windows zip that ./setup windows builds: givro-<version>-windows-x64.zip with the three
# programs, the manual pages as text, the README, the copyright file and a sample door
# folder. The sample is made by the Linux build's givro_demo (GIVRO_LINUX_BUILD), so that
# making the zip needs no wine.
set(zip_name givro-${PROJECT_VERSION}-windows-x64)
add_custom_target(givro_windows_zip
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE=${PROJECT_SOURCE_DIR}
    -DSTAGE=${CMAKE_BINARY_DIR}/zip/${zip_name}
    -DZIP=${CMAKE_BINARY_DIR}/${zip_name}.zip
    -DDEMO=${GIVRO_LINUX_BUILD}/tools/demo/givro_demo
    -DSTRIP=${CMAKE_STRIP}
    "-DPROGRAMS=$<TARGET_FILE:givro>;$<TARGET_FILE:givromgr>;$<TARGET_FILE:dsz>"
    -P ${PROJECT_SOURCE_DIR}/cmake/MakeWindowsZip.cmake
  DEPENDS givro givromgr dsz
  VERBATIM)
