# Warnings: -Wall -Wextra always; errors (QZ_WERROR) by default only with the compilers the
# project is built and tested with, g++ 12 and clang 14 of Debian 12, so that a newer compiler's
# new warning does not stop a sysop's build.
string(REGEX MATCH "^[0-9]+" qz_compiler_major "${CMAKE_CXX_COMPILER_VERSION}")
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND qz_compiler_major EQUAL 12)
   OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND qz_compiler_major EQUAL 14))
  set(qz_werror_default ON)
else()
  set(qz_werror_default OFF)
endif()
option(QZ_WERROR "Treat warnings as errors (default: ON with g++ 12 and clang 14)"
       ${qz_werror_default})

add_compile_options(-Wall -Wextra)
if(QZ_WERROR)
  add_compile_options(-Werror)
endif()
# g++ 12 at -O3 reports std::string copies as overlapping memcpy (a known false positive of its
# -Wrestrict with inlined basic_string code).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

# The program's own code holds a stricter line than the tests: no shadowed names, no silent
# narrowing, no C casts, no polymorphic class without a virtual destructor, nothing beyond
# standard C++. Each subsystem library and qzlotto take them; the tests keep the set above.
# clang's -Wconversion takes sign changes in too, g++'s does not: both builds hold the same line.
set(QZ_STRICT_WARNINGS -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND QZ_STRICT_WARNINGS -Wno-sign-conversion)
endif()
function(qz_strict_warnings target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${QZ_STRICT_WARNINGS})
  endif()
endfunction()
