# The subsystem libraries, shared by the main build and the fuzz build. QZ_ROOT is the source
# tree's root. One static library per folder of src/; dependencies point downwards:
# game -> door -> screen -> platform, game -> gamedata -> platform, door -> dropfile -> platform.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

function(qz_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${QZ_ROOT}/src/${name}/*.cpp)
  if(srcs)
    add_library(qz_${name} STATIC ${srcs})
    target_include_directories(qz_${name} PUBLIC ${QZ_ROOT}/src)
    target_link_libraries(qz_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(qz_${name} INTERFACE)
    target_include_directories(qz_${name} INTERFACE ${QZ_ROOT}/src)
    target_link_libraries(qz_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

qz_subsystem(platform DEPS PkgConfig::VTERM)
qz_subsystem(caller)
qz_subsystem(gamedata DEPS qz_platform)
qz_subsystem(screen DEPS qz_caller qz_platform)
qz_subsystem(dropfile DEPS qz_caller qz_platform)
qz_subsystem(door DEPS qz_dropfile qz_screen qz_caller qz_platform)
qz_subsystem(game DEPS qz_door qz_gamedata qz_screen qz_caller qz_platform)
