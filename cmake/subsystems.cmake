# The subsystem libraries, shared by the main build and the fuzz build. QZ_ROOT is the source
# tree's root. One library per folder of src/ (header-only when the folder has no .cpp file).
# Each names in DEPS the subsystems it includes, all declared above it, so no arrow runs back up:
#   watch    -> terminal
#   game     -> door, gamedata, screen, caller, storage, system
#   door     -> dropfile, gamedata, screen, caller, terminal, lines, storage, system
#   dropfile -> caller, storage, system
#   screen   -> caller, terminal, storage, system
#   gamedata -> storage, system
#   terminal -> lines, system
#   lines    -> system
#   storage  -> system
#   caller, system -> nothing of ours
# terminal, lines, storage and system are the platform's layers (namespace qz::platform), where the
# program meets Linux; terminal/platform.h's Machine, which owns a visit's clock, line, console and
# shell, sits in the top one.
# Configure checks it: every #include "<folder>/..." in src/<name>/ must name <name> itself or one
# of its own DEPS (a dependency's dependencies do not count: a subsystem declares all it
# includes), and every subsystem in DEPS must be included somewhere. The files are configure
# dependencies, so an edit runs the check again at the next build.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
# With the C++ runtime linked in (QZ_STATIC_RUNTIME), libvterm is too: each visit starts with one
# shared library fewer to load.
set(QZ_VTERM PkgConfig::VTERM)
if(QZ_STATIC_RUNTIME AND NOT QZ_SANITIZE AND NOT QZ_TSAN)
  find_library(QZ_VTERM_ARCHIVE NAMES libvterm.a HINTS ${VTERM_LIBRARY_DIRS} REQUIRED)
  add_library(vterm_archive STATIC IMPORTED)
  set_target_properties(vterm_archive PROPERTIES IMPORTED_LOCATION ${QZ_VTERM_ARCHIVE}
                                                 INTERFACE_INCLUDE_DIRECTORIES "${VTERM_INCLUDE_DIRS}")
  set(QZ_VTERM vterm_archive)
endif()

# Stops configure at the first include of a folder outside `allowed`, and at a subsystem of
# `allowed` (other than `name`) that no file includes.
function(qz_check_includes name allowed)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${QZ_ROOT}/src/${name}/*.cpp ${QZ_ROOT}/src/${name}/*.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(include_re "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/")
  set(used "")
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "${include_re}")
    foreach(line ${lines})
      if(NOT line MATCHES "${include_re}")
        continue()  # the rest of a line cut at a semicolon
      endif()
      set(folder ${CMAKE_MATCH_1})
      if(NOT folder IN_LIST allowed)
        file(RELATIVE_PATH where ${QZ_ROOT} ${file})
        string(STRIP "${line}" line)
        string(REPLACE ";" ", " folders "${allowed}")
        message(FATAL_ERROR "${where}: ${line}: src/${name}/ may include only ${folders} "
                            "(its DEPS in cmake/subsystems.cmake; dependencies point downwards)")
      endif()
      list(APPEND used ${folder})
    endforeach()
  endforeach()
  foreach(dep ${allowed})
    if(NOT dep STREQUAL name AND NOT dep IN_LIST used)
      message(FATAL_ERROR "qz_${name} declares qz_${dep} in cmake/subsystems.cmake, but nothing "
                          "in src/${name}/ includes it")
    endif()
  endforeach()
endfunction()

function(qz_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(allowed ${name})
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "^qz_(.+)$")
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "qz_${name} depends on ${dep}, which is not declared above it in "
                            "cmake/subsystems.cmake: dependencies point downwards")
      endif()
      list(APPEND allowed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  qz_check_includes(${name} "${allowed}")

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${QZ_ROOT}/src/${name}/*.cpp)
  if(srcs)
    add_library(qz_${name} STATIC ${srcs})
    target_include_directories(qz_${name} PUBLIC ${QZ_ROOT}/src)
    target_link_libraries(qz_${name} PUBLIC ${ARG_DEPS})
    qz_strict_warnings(qz_${name})
  else()
    add_library(qz_${name} INTERFACE)
    target_include_directories(qz_${name} INTERFACE ${QZ_ROOT}/src)
    target_link_libraries(qz_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

qz_subsystem(system)
qz_subsystem(storage DEPS qz_system)
qz_subsystem(lines DEPS qz_system)
qz_subsystem(terminal DEPS qz_lines qz_system ${QZ_VTERM})
qz_subsystem(caller)
qz_subsystem(gamedata DEPS qz_storage qz_system)
qz_subsystem(screen DEPS qz_caller qz_terminal qz_storage qz_system)
qz_subsystem(dropfile DEPS qz_caller qz_storage qz_system)
qz_subsystem(door DEPS qz_dropfile qz_gamedata qz_screen qz_caller qz_terminal qz_lines qz_storage
                  qz_system)
qz_subsystem(game DEPS qz_door qz_gamedata qz_screen qz_caller qz_terminal qz_storage qz_system)
qz_subsystem(watch DEPS qz_terminal)
