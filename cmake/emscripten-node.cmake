# Builds the programs to WebAssembly with Debian's emscripten, to run under
# node. Each program is NAME.js beside NAME.wasm (and NAME.worker.js, which
# starts its threads); `node NAME.js ARGS...` runs it.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The core catches its own exceptions, which emscripten leaves off unless
# asked. main runs on a thread of its own (PROXY_TO_PTHREAD) so that node's
# main thread is free to start the simulation's threads when they are asked
# for; the files are the real ones (NODERAWFS), the memory grows as a big
# quest needs, and the compilation is synchronous, since this emscripten
# would fetch() the .wasm file under a node that has fetch. Stacks are 8 MiB,
# as on Linux.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -pthread -sPROXY_TO_PTHREAD=1 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0 -sTOTAL_STACK=8388608 -sDEFAULT_PTHREAD_STACK_SIZE=8388608 -Wno-pthreads-mem-growth")

# Emscripten's linker runs JavaScript passes that need Debian's acorn
# module, which a node not from Debian does not look for by itself. (The
# libraries come built in Debian's cache, which emscripten only reads: no
# EM_CACHE is needed, nor wanted.)
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

find_program(ROZEZ_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROZEZ_NODE} CACHE FILEPATH "Runs the programs built" FORCE)
