# What a sysop installs besides the programs and their manual pages: the README, the
# changelog and the copyright file under the documentation, a sample door folder under
# share/givro, and the Debian package that ./setup package builds (cpack -G DEB):
# givro_<version>_<arch>.deb.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/InstallGzipped.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
givro_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${CMAKE_INSTALL_DOCDIR})

# The sample's GIVRO.CFG names the dsz of this installation, so it is made when installing,
# where the prefix is known. Not documentation: systems may leave /usr/share/doc out.
if(TARGET givro_demo)
  set(sample_files GIVRO.CFG GIVRO.DAT WELCOME.ANS DOOR32.SYS)
  install(CODE "
    set(sample \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/givro/sample-door\")
    message(STATUS \"Installing: \${sample}\")
    execute_process(COMMAND \"$<TARGET_FILE:givro_demo>\" --sample \"\${sample}\"
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/dsz\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot make the sample door folder \${sample}\")
    endif()
    # The modes of installed files, whatever the umask of the one who installs.
    file(CHMOD \"\${sample}\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
    foreach(name ${sample_files})
      file(CHMOD \"\${sample}/\${name}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${sample}/\${name}\")
    endforeach()
  ")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME givro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "GIVRO")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "queued downloads for BBS callers: door, sysop's Manager and ZMODEM driver")
# Debian shows each line as it stands: 80 columns at most.
set(CPACK_PACKAGE_DESCRIPTION
  "The sysop queues chosen files for a named user with the full-screen Manager\n\
givromgr or its command line; the next time that user calls, the door givro\n\
offers exactly those files and sends the tagged ones with ZMODEM through\n\
dsz, its protocol driver, which can also have lrzsz's sz do the sending.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "GIVRO maintainers <maintainers@givro.invalid>")
# Shared libraries found by dpkg-shlibdeps (dpkg-dev). dsz sends with its own ZMODEM
# sender; lrzsz only for a sysop who has it send with sz instead (DSZ_SZ).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lrzsz")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
