# The installed layout, the same under any prefix (/usr, /usr/local,
# ~/.local):
#   lib/lexiquette/      the programs and the dictionaries beside them
#                        (the program's folder)
#   bin/                 relative links to lexiquette and lxq
#   share/               manual pages, completion, desktop entry, metadata,
#                        icons and the README
# The programs find their dictionaries through /proc/self/exe, so nothing
# records the prefix. `cpack` makes the Debian package from the same rules.
set(LXQ_PROGRAM_DIR lib/lexiquette)

set(programs lxq)
if(TARGET lexiquette)
  list(APPEND programs lexiquette)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${LXQ_PROGRAM_DIR})
set(links_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links_dir})
foreach(program IN LISTS programs)
  file(CREATE_LINK ../${LXQ_PROGRAM_DIR}/${program} ${links_dir}/${program} SYMBOLIC)
  install(FILES ${links_dir}/${program} DESTINATION bin)
endforeach()

# Manual pages are installed compressed, as Debian wants them.
find_program(LXQ_GZIP gzip REQUIRED)
set(man_pages)
foreach(page lexiquette.1 lxq.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${LXQ_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/data/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page})
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION share/man/man1)
install(FILES data/completion/lxq DESTINATION share/bash-completion/completions)
install(FILES data/desktop/lexiquette.desktop DESTINATION share/applications)
install(FILES data/desktop/io.github.lexiquette.Lexiquette.metainfo.xml DESTINATION share/metainfo)
install(FILES README.md DESTINATION share/doc/lexiquette)
install(FILES docs/help.html DESTINATION ${LXQ_PROGRAM_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexiquette)
set(CPACK_PACKAGE_VENDOR "The Lexiquette developers")
set(CPACK_PACKAGE_CONTACT "The Lexiquette developers <lexiquette@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive spelling and style checker")
set(CPACK_PACKAGE_DESCRIPTION
  "Lexiquette checks the spelling and style of the clipboard, text files and the texts of
other programs, and shows each problem with suggestions. lxq checks files from a terminal
and serves editors as an ispell-style spelling checker.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_STRIP_FILES TRUE)
# The libraries the programs link, found by dpkg-shlibdeps; the font is
# loaded by name at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
