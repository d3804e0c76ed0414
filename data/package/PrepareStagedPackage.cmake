# Run by cpack after the staged install, before packing, to finish the tree
# as Debian lays it out:
# - a package of the games section keeps its programs in /usr/games (they
#   still find their data: /usr/games/../share/rozez-adored);
# - programs are stripped of their symbols and of the .comment and .note
#   sections, as Debian's own packaging does;
# - lintian learns that messages_cfg.txt is data, not documentation.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${usr}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${usr}/bin")
endif()
file(MAKE_DIRECTORY "${usr}/games")
foreach(program ${programs})
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${usr}/games/${name}")
  execute_process(COMMAND "${CPACK_ROZEZ_STRIP}" --remove-section=.comment --remove-section=.note
                          "${usr}/games/${name}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE_RECURSE "${usr}/bin")
file(WRITE "${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME}"
     "${CPACK_PACKAGE_NAME}: package-contains-documentation-outside-usr-share-doc "
     "[usr/share/rozez-adored/messages_cfg.txt]\n")
