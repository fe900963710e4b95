# Configures the source tree with one library hidden at a time and checks that the configure
# step stops with the Debian package to install. Run with
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P MissingDependency.cmake

# A pkg-config folder with every library this machine has but one (its .pc file left out),
# for PKG_CONFIG_LIBDIR: that library alone is missing.
function(tq_pc_dir_without module out)
  execute_process(COMMAND pkg-config --variable pc_path pkg-config
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE ":" ";" _dirs "${_path}")
  set(_dir "${WORK_DIR}/pc_without_${module}")
  file(REMOVE_RECURSE "${_dir}")
  file(MAKE_DIRECTORY "${_dir}")
  foreach(_d ${_dirs})
    file(GLOB _pcs "${_d}/*.pc")
    foreach(_pc ${_pcs})
      get_filename_component(_n "${_pc}" NAME)
      if(NOT _n STREQUAL "${module}.pc" AND NOT EXISTS "${_dir}/${_n}")
        file(CREATE_LINK "${_pc}" "${_dir}/${_n}" SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  set(${out} "${_dir}" PARENT_SCOPE)
endfunction()
tq_pc_dir_without(sdl2 _no_sdl2)
tq_pc_dir_without(libdeflate _no_deflate)
tq_pc_dir_without(zlib _no_zlib)
tq_pc_dir_without(x11 _no_x11)

# Each case: a name, an environment setting and a cache setting that hide the library, and the
# package the message must name.
set(_cases
  "sdl2|PKG_CONFIG_LIBDIR=${_no_sdl2}|-DTQ_UNUSED=0|libsdl2-dev"
  "libdeflate|PKG_CONFIG_LIBDIR=${_no_deflate}|-DTQ_UNUSED=0|libdeflate-dev"
  "zlib|PKG_CONFIG_LIBDIR=${_no_zlib}|-DTQ_UNUSED=0|zlib1g-dev"
  "x11|PKG_CONFIG_LIBDIR=${_no_x11}|-DTQ_UNUSED=0|libx11-dev"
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
file(REMOVE_RECURSE "${_no_sdl2}" "${_no_deflate}" "${_no_zlib}" "${_no_x11}")
if(_failed)
  message(FATAL_ERROR "a missing library did not stop the configure step with its package")
endif()
