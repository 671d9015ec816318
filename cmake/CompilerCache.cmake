# Compiles through ccache when it is installed and no launcher was named.
# Without it: -DQUORVEL_CCACHE=OFF, or CCACHE_DISABLE=1 in the environment of
# the build (ccache then only runs the compiler).
# Objects built with a precompiled header are cached only when ccache may
# overlook the header's time stamps and macros, hence the sloppiness.
option(QUORVEL_CCACHE "Compile through ccache when it is installed" ON)
if(QUORVEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUORVEL_CCACHE_PROGRAM ccache)
  if(QUORVEL_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${QUORVEL_CCACHE_PROGRAM})
  endif()
endif()
