# Installation and the Debian package (`make deb`: CPack's DEB generator).
# The package holds the two programs, their manual pages, the bash completion
# and the binfmt_misc format that binfmt-support registers, so that packed
# files start by plain execve.
include(GNUInstallDirs)

install(TARGETS scripack scripack-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The standalone runtime is no command of its own: scripack finds it as
# ../lib/scripack/ from its own directory, whatever the prefix.
if(SCRIPACK_STANDALONE_RUNTIME)
  install(TARGETS scripack-run-standalone RUNTIME DESTINATION lib/scripack)
  # It is static on purpose: it runs where no library of ours is installed.
  install(FILES packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME scripack)
endif()

# Manual pages and the changelog go in compressed, without time stamps, as
# Debian wants them.
set(SCRIPACK_GZIP_DIR ${CMAKE_BINARY_DIR}/gz)
function(scripack_gzip source output)
  add_custom_command(OUTPUT ${SCRIPACK_GZIP_DIR}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SCRIPACK_GZIP_DIR}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${SCRIPACK_GZIP_DIR}/${output}
    DEPENDS ${source} VERBATIM)
endfunction()
scripack_gzip(${CMAKE_SOURCE_DIR}/man/scripack.1 scripack.1.gz)
scripack_gzip(${CMAKE_SOURCE_DIR}/man/scripack-run.1 scripack-run.1.gz)
scripack_gzip(${CMAKE_SOURCE_DIR}/packaging/debian/changelog changelog.gz)
add_custom_target(scripack_docs ALL DEPENDS
  ${SCRIPACK_GZIP_DIR}/scripack.1.gz ${SCRIPACK_GZIP_DIR}/scripack-run.1.gz
  ${SCRIPACK_GZIP_DIR}/changelog.gz)

install(FILES ${SCRIPACK_GZIP_DIR}/scripack.1.gz ${SCRIPACK_GZIP_DIR}/scripack-run.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/scripack.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME scripack)
install(FILES packaging/debian/copyright ${SCRIPACK_GZIP_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# binfmt-support's format file. Its magic is the lead every stub begins with
# (kBinfmtMagic in producer/stub.h, checked by a test); the interpreter is the runtime
# where this installation puts it, known only when installing.
set(SCRIPACK_BINFMT_MAGIC [[\x4d\x5a\x3d\x24\x7b\x4d\x5a\x2d\x7d\x3b]])
set(SCRIPACK_RUN_INSTALLED "%BINDIR%/scripack-run")
configure_file(packaging/debian/binfmts.in ${CMAKE_BINARY_DIR}/packaging/binfmts @ONLY)
install(CODE "
  file(READ \"${CMAKE_BINARY_DIR}/packaging/binfmts\" text)
  string(REPLACE \"%BINDIR%\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" text \"\${text}\")
  set(format \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/binfmts/scripack\")
  message(STATUS \"Installing: \${format}\")
  file(WRITE \"\${format}\" \"\${text}\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scripack)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT
    "scripack maintainers <maintainers@users.noreply.c-seed-cfdd8a67.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pack REXX programs into files that run by themselves")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "scripack turns a REXX program into a file that runs like a program of its
own. The file carries the program inside itself, scrambled and checksummed;
when started, the small runtime scripack-run finds it, verifies it and hands
it in memory to Regina REXX. The program's result becomes the exit status.
.
A binfmt_misc format lets packed files start by plain execve, from any
program, not only from shells.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Regina library and the C library come from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS binfmt-support)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
