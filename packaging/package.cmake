# The files installed beside the programs: what the Debian package holds (debian/ builds it) and
# what `cmake --install` puts under a prefix by hand. Each program adds its own install() rules; a
# second program's manual page is one more vintrel_gzipped_file() call.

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
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${VINTREL_DOC_DIR})
# A native package, so its Debian changelog is the changelog, changelog.gz.
vintrel_gzipped_file(${CMAKE_SOURCE_DIR}/debian/changelog ${VINTREL_DOC_DIR} changelog.gz)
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
