# Builds the page (web/) with Debian's emscripten: single-threaded, since a
# static host cannot be relied on for the cross-origin isolation that
# threads need in a browser. The quest tool of the same build runs under
# node, only to build the demo quest for the page.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The core catches its own exceptions (a quest that does not load, a save
# that does not restore), which emscripten leaves off unless asked.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# Emscripten's linker runs JavaScript passes that need Debian's acorn
# module (see emscripten-node.cmake).
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

find_program(ROZEZ_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROZEZ_NODE} CACHE FILEPATH "Runs the programs built" FORCE)
