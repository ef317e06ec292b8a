# The files of the Debian package beside the programs, and the package. Each program adds its own
# install() rules; a second program's manual page is one more vintrel_gzipped_file() call.

find_program(VINTREL_GZIP gzip)

# Installs `source` gzipped (as Debian wants manual pages and changelogs) into `destination`
# under `name`; without gzip the file goes in as it is, under its own name.
function(vintrel_gzipped_file source destination name)
  if(NOT VINTREL_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  set(output ${CMAKE_BINARY_DIR}/gzipped/${destination}/${name})
  get_filename_component(output_dir ${output} DIRECTORY)
  string(REGEX REPLACE "\\.gz$" "" plain ${output})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${VINTREL_GZIP} -9nf ${plain}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${destination})
endfunction()

foreach(page IN ITEMS vintrel vintrel-stats vintrel-nightly vintrel-rebuild)
  vintrel_gzipped_file(${CMAKE_SOURCE_DIR}/docs/${page}.1 share/man/man1 ${page}.1.gz)
endforeach()

set(VINTREL_DOC_DIR share/doc/vintrel)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${VINTREL_DOC_DIR})
# Built here as a native package, so its Debian changelog is changelog.gz.
vintrel_gzipped_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${VINTREL_DOC_DIR} changelog.gz)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/vintrel-nightly DESTINATION bin)

# The nightly job's systemd units. They name the job by its installed path, so they are written
# at install time, when the prefix is known (/usr for the package, /usr/local by hand, which
# systemd searches too); under /usr they are the sources as they stand.
install(CODE "
  foreach(unit vintrel-nightly@.service vintrel-nightly@.timer)
    file(READ \"${CMAKE_SOURCE_DIR}/packaging/\${unit}\" text)
    string(REPLACE \"/usr/bin/\" \"\${CMAKE_INSTALL_PREFIX}/bin/\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/units/\${unit}\" \"\${text}\")
    file(INSTALL \"${CMAKE_BINARY_DIR}/units/\${unit}\"
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  endforeach()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vintrel)
set(CPACK_PACKAGE_CONTACT "Vintrel Developers <developers@vintrel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transfer log import and reports for a bulletin board")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Vintrel imports the file-transfer log of a dial-up bulletin board into its own\n"
  "database and reports from it: one user's uploads or downloads, today's or one\n"
  "month's transfers, and the transfers of one file name, to the screen, a printer\n"
  "or a text file, from a menu or unattended from command-line switches.\n"
  "vintrel-stats summarises the database as text, CSV, JSON or a web page,\n"
  "and audits it against the boards' archives; vintrel-rebuild makes a lost\n"
  "database again from those archives.\n"
  ".\n"
  "vintrel-nightly is the nightly job, for cron or its systemd timer, which\n"
  "stays disabled until it is enabled for a board.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Exact library versions when dpkg-shlibdeps is there, otherwise the libraries of Debian 12.
find_program(VINTREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VINTREL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()
# Terminfo for the terminals operators log in from (PuTTY, rxvt-unicode ...); without it the
# program falls back to plain mode on them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ncurses-term")
include(CPack)
