# Project-wide compiler settings and small helpers shared by every layer.

# Strict warnings for our own code only (third-party headers come in as SYSTEM).
add_library(tq_warnings INTERFACE)
target_compile_options(tq_warnings INTERFACE -Wall -Wextra -Werror)

if(TQ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Where the game finds "assets/...": the build's generated tree first, then the source tree.
set(TQ_BUILD_ROOT "${CMAKE_BINARY_DIR}")
set(TQ_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
set(TQ_GENERATED_ASSETS "${CMAKE_BINARY_DIR}/assets")

# tq_glob_sources(VAR DIR): every .cpp directly in DIR, re-globbed when files are added.
function(tq_glob_sources var dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()

# tq_glob_library_sources(VAR DIR): as above, but never empty, so a layer still builds
# while it has no source files yet.
function(tq_glob_library_sources var dir)
  tq_glob_sources(_srcs "${dir}")
  if(NOT _srcs)
    set(_srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()
