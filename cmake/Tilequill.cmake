# Project-wide compiler settings and small helpers shared by every layer.

# Strict warnings for our own code only (third-party headers come in as SYSTEM).
add_library(tq_warnings INTERFACE)
target_compile_options(tq_warnings INTERFACE -Wall -Wextra -Werror)

# The Debian package's build (the package preset): Debian's compiler and linker flags with all
# hardening on (fortified functions, stack protector, read-only relocations bound at start,
# position-independent executables), as dpkg-buildflags gives them, under our own -Werror.
option(TQ_DEBIAN_BUILD_FLAGS "Compile and link with dpkg-buildflags' flags, hardening=+all" OFF)
if(TQ_DEBIAN_BUILD_FLAGS)
  foreach(_kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${_kind}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      OUTPUT_VARIABLE _tq_deb_${_kind} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "TQ_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (package dpkg-dev; scripts/deps.sh)")
    endif()
  endforeach()
  string(APPEND CMAKE_C_FLAGS " ${_tq_deb_CPPFLAGS} ${_tq_deb_CFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${_tq_deb_CPPFLAGS} ${_tq_deb_CXXFLAGS}")
  foreach(_kind EXE SHARED MODULE)
    string(APPEND CMAKE_${_kind}_LINKER_FLAGS " ${_tq_deb_LDFLAGS}")
  endforeach()
  # Debian's optimisation level (-O2 in CFLAGS) rules, not the build type's.
  set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG")
endif()

if(TQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TQ_SANITIZE_THREADS)
  if(TQ_SANITIZE)
    message(FATAL_ERROR "TQ_SANITIZE_THREADS and TQ_SANITIZE cannot go together (the tsan and asan presets)")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

include(GNUInstallDirs)

# Where the game finds "assets/...": the build's generated tree first, then the source tree;
# an installed game reads its content folder, found from the program's own place.
set(TQ_BUILD_ROOT "${CMAKE_BINARY_DIR}")
set(TQ_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
set(TQ_GENERATED_ASSETS "${CMAKE_BINARY_DIR}/assets")
# Installed as the Filesystem Hierarchy Standard places games: the program in <prefix>/games,
# its read-only content in <prefix>/share/games/tilequill.
set(TQ_INSTALL_GAMESDIR "games")
set(TQ_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/tilequill")
set(TQ_INSTALL_DATA_ROOT "${CMAKE_INSTALL_PREFIX}/${TQ_INSTALL_GAMEDATADIR}")
# The content folder as seen from the program's folder ("../share/games/tilequill").
file(RELATIVE_PATH TQ_DATA_FROM_PROGRAM "/${TQ_INSTALL_GAMESDIR}" "/${TQ_INSTALL_GAMEDATADIR}")

# tq_glob_sources(VAR DIR...): every .cpp directly in each DIR, re-globbed when files are added.
function(tq_glob_sources var)
  set(_srcs)
  foreach(_dir ${ARGN})
    file(GLOB _found CONFIGURE_DEPENDS "${_dir}/*.cpp" "${_dir}/*.c")
    list(APPEND _srcs ${_found})
  endforeach()
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()

# tq_glob_library_sources(VAR DIR...): as above, but never empty, so a layer still builds
# while it has no source files yet.
function(tq_glob_library_sources var)
  tq_glob_sources(_srcs ${ARGN})
  if(NOT _srcs)
    set(_srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()
