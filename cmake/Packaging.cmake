# What a sysop installs besides the programs and their manual pages: the README and a sample
# door folder under the documentation, and the Debian package that ./setup package builds
# (cpack -G DEB): givro_<version>_<arch>.deb.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample's GIVRO.CFG names the dsz of this installation, so it is made when installing,
# where the prefix is known.
if(TARGET givro_demo)
  install(CODE "
    set(sample \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/sample-door\")
    execute_process(COMMAND \"$<TARGET_FILE:givro_demo>\" --sample \"\${sample}\"
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/dsz\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot make the sample door folder \${sample}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${sample}/GIVRO.CFG\" \"\${sample}/GIVRO.DAT\" \"\${sample}/WELCOME.ANS\")
  ")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME givro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "GIVRO")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "queued downloads for BBS callers: door, sysop's Manager and ZMODEM driver")
set(CPACK_PACKAGE_DESCRIPTION
  "The sysop queues chosen files for a named user with the full-screen Manager givromgr\n\
or its command line; the next time that user calls, the door givro offers exactly those\n\
files and sends the tagged ones with ZMODEM through dsz, which runs lrzsz's sz.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "GIVRO maintainers <maintainers@givro.invalid>")
# Shared libraries found by dpkg-shlibdeps (dpkg-dev), plus the program dsz runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lrzsz")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
