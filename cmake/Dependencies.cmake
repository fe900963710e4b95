# Third-party libraries, all from Debian packages (scripts/deps.sh installs them). Each one is
# required: a missing library stops the configure step with the name of the package to install.

# tq_require_pkg(PREFIX DEBIAN_PACKAGES MODULE...): a pkg-config library as PkgConfig::PREFIX.
macro(tq_require_pkg prefix packages)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "${ARGN} not found: install the Debian package ${packages} "
                        "(scripts/deps.sh installs every package the build needs)")
  endif()
endmacro()

# tq_require(FOUND DEBIAN_PACKAGES WHAT): stops unless FOUND is true.
function(tq_require found packages what)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install the Debian package ${packages} "
                        "(scripts/deps.sh installs every package the build needs)")
  endif()
endfunction()

find_package(PkgConfig QUIET)
tq_require(PKG_CONFIG_FOUND pkg-config "pkg-config")
# zlib and libdeflate before SDL2_image, whose picture libraries require them too: a missing
# one is named as the package the engine itself needs.
tq_require_pkg(ZLIB zlib1g-dev zlib)
tq_require_pkg(DEFLATE libdeflate-dev libdeflate)
tq_require_pkg(SDL2 libsdl2-dev sdl2)
tq_require_pkg(SDL2_IMAGE libsdl2-image-dev SDL2_image)
tq_require_pkg(SDL2_MIXER libsdl2-mixer-dev SDL2_mixer)
tq_require_pkg(PLIST libplist-dev libplist-2.0)
tq_require_pkg(X11 libx11-dev x11)
tq_require_pkg(CURL libcurl4-openssl-dev libcurl)
tq_require_pkg(CAIRO libcairo2-dev cairo)
tq_require_pkg(FREETYPE libfreetype-dev freetype2)
tq_require_pkg(VORBISENC libvorbis-dev vorbisenc vorbisfile)
find_package(Threads REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h)
tq_require(RAPIDJSON_INCLUDE_DIR rapidjson-dev "RapidJSON (rapidjson/document.h)")
if(TQ_BUILD_TESTS)
  # Every suite is built: a missing test library is an error, never a dropped suite.
  find_package(GTest QUIET)
  tq_require(GTest_FOUND libgtest-dev "GoogleTest")
  if(NOT TARGET GTest::gmock)
    tq_require(FALSE libgmock-dev "GoogleMock")
  endif()
  include(GoogleTest)
  # Debian builds the library with TLS and compression, and with the macros its pkg-config
  # file gives; tests compile with the same ones.
  tq_require_pkg(HTTPLIB libcpp-httplib-dev cpp-httplib)
endif()
if(TQ_BUILD_BENCH)
  find_package(benchmark QUIET)
  tq_require(benchmark_FOUND libbenchmark-dev "Google Benchmark")
endif()
