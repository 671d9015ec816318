# What guards the code while it is built: warnings on every target (errors
# with QUORVEL_WERROR), AddressSanitizer and UndefinedBehaviorSanitizer
# (QUORVEL_SANITIZE), and the fuzzing instrumentation (QUORVEL_FUZZ).
# Included before the first target: the options reach every target below.
# Warnings are errors by default where the environment variable CI is set.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "")
  set(quorvel_werror_default ON)
else()
  set(quorvel_werror_default OFF)
endif()
option(QUORVEL_WERROR "Treat compiler warnings as errors" ${quorvel_werror_default})
option(QUORVEL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVEL_FUZZ "Build the libFuzzer target fuzz/assemble_fuzzer (clang only)" OFF)

add_compile_options(-Wall -Wextra)
# GCC 12 reports copies inside std::string's operator+ that cannot happen
# ("forming offset [32, 49] is out of the bounds [0, 32]", "writing 21 bytes
# into a region of size 16", "reading 90 bytes from a region of size 16");
# AddressSanitizer checks the real ones in the sanitizer build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
if(QUORVEL_WERROR)
  add_compile_options(-Werror)
endif()

if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
  # A report ends the run: an undefined behaviour must fail the test that
  # shows it, not scroll past.
  set(quorvel_sanitizers
      -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${quorvel_sanitizers})
  add_link_options(${quorvel_sanitizers})
endif()

if(QUORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORVEL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage for libFuzzer in every object; only the fuzz target links its
  # driver (-fsanitize=fuzzer).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
