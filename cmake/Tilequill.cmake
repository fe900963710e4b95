# Project-wide compiler settings and small helpers shared by every layer.

# Strict warnings for our own code only (third-party headers come in as SYSTEM).
add_library(tq_warnings INTERFACE)
target_compile_options(tq_warnings INTERFACE -Wall -Wextra -Werror)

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
# an installed game reads <prefix>/share/tilequill.
set(TQ_BUILD_ROOT "${CMAKE_BINARY_DIR}")
set(TQ_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
set(TQ_GENERATED_ASSETS "${CMAKE_BINARY_DIR}/assets")
set(TQ_INSTALL_DATA_ROOT "${CMAKE_INSTALL_FULL_DATADIR}/tilequill")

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
