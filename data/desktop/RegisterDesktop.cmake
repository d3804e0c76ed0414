# Run at install time: tells the system's file-type and menu databases about
# the files just installed, so that a file manager opens .qm files with the
# player at once. A staged install (DESTDIR, as packages are built) leaves
# that to the package manager; a system without the tools is left as it is.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/${ROZEZ_INSTALL_DATADIR}")
find_program(ROZEZ_UPDATE_MIME update-mime-database)
if(ROZEZ_UPDATE_MIME)
  message(STATUS "Registering the quest map type: ${ROZEZ_UPDATE_MIME} ${share}/mime")
  execute_process(COMMAND ${ROZEZ_UPDATE_MIME} "${share}/mime" RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "update-mime-database failed; .qm files may not open with the player")
  endif()
endif()
find_program(ROZEZ_UPDATE_DESKTOP update-desktop-database)
if(ROZEZ_UPDATE_DESKTOP)
  message(STATUS "Registering the menu entry: ${ROZEZ_UPDATE_DESKTOP} ${share}/applications")
  execute_process(COMMAND ${ROZEZ_UPDATE_DESKTOP} -q "${share}/applications"
                  RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "update-desktop-database failed; the menu may not offer the player for .qm files")
  endif()
endif()
