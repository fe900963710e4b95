# Configures the source tree with one library hidden at a time and checks that the configure
# step stops with the Debian package to install. Run with
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P MissingDependency.cmake

# Each case: a name, an environment setting and a cache setting that hide the library, and the
# package the message must name.
set(_cases
  "sdl2|PKG_CONFIG_LIBDIR=/nonexistent|-DTQ_UNUSED=0|libsdl2-dev"
  "googletest|TQ_UNUSED=0|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|libgtest-dev"
  "benchmark|TQ_UNUSED=0|-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON|libbenchmark-dev")

set(_failed 0)
foreach(_case ${_cases})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _env)
  list(GET _parts 2 _arg)
  list(GET _parts 3 _package)
  set(_build "${WORK_DIR}/missing_${_name}")
  file(REMOVE_RECURSE "${_build}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env PKG_CONFIG_PATH= "${_env}"
            "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${_build}" -G Ninja "${_arg}"
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  file(REMOVE_RECURSE "${_build}")
  string(REGEX REPLACE "[ \n]+" " " _err "${_err}")
  if(_rc EQUAL 0)
    message(SEVERE_ERROR "${_name} hidden: the configure step succeeded")
    set(_failed 1)
  elseif(NOT _err MATCHES "install the Debian package ${_package}")
    message(SEVERE_ERROR "${_name} hidden: no message naming ${_package}:\n${_err}")
    set(_failed 1)
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "a missing library did not stop the configure step with its package")
endif()
