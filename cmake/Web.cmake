# The browser build (scripts/web.sh): the libraries come from TQ_WEB_PREFIX, built by web.sh
# from Debian's source packages with emcc; the content comes from TQ_WEB_ASSETS, drawn by the
# native content generator. Only the game's layers and the web host are built.
set(TQ_WEB_PREFIX "" CACHE PATH "Libraries built for the browser (scripts/web.sh makes them)")
set(TQ_WEB_ASSETS "" CACHE PATH "The generated content (<native build>/assets)")
if(NOT EXISTS "${TQ_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "TQ_WEB_PREFIX (${TQ_WEB_PREFIX}) has no libraries for the browser: build with scripts/web.sh")
endif()
if(NOT EXISTS "${TQ_WEB_ASSETS}/images")
  message(FATAL_ERROR "TQ_WEB_ASSETS (${TQ_WEB_ASSETS}) holds no generated content: build with scripts/web.sh")
endif()

# Inside the page the content is a read-only folder of the virtual file system.
set(TQ_BUILD_ROOT "/game")
set(TQ_SOURCE_ROOT "/game")
set(TQ_INSTALL_DATA_ROOT "/game")

# tq_web_lib(NAME INCLUDE_DIRS LIBS): an imported library under the name the desktop's
# pkg-config gives it, so the layers' CMake files stay as they are.
function(tq_web_lib name includes libs)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(_full)
  foreach(_l ${libs})
    list(APPEND _full "${TQ_WEB_PREFIX}/lib/${_l}")
  endforeach()
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}" INTERFACE_LINK_LIBRARIES "${_full}")
endfunction()
set(_inc "${TQ_WEB_PREFIX}/include")
tq_web_lib(ZLIB "${_inc}" "libz.a")
tq_web_lib(DEFLATE "${_inc}" "libdeflate.a")
tq_web_lib(SDL2 "${_inc};${_inc}/SDL2" "libSDL2.a")
tq_web_lib(SDL2_IMAGE "${_inc};${_inc}/SDL2" "libSDL2_image.a;libpng16.a;libz.a")
tq_web_lib(SDL2_MIXER "${_inc};${_inc}/SDL2" "libSDL2_mixer.a;libvorbisfile.a;libvorbis.a;libogg.a")
tq_web_lib(PLIST "${_inc}" "libplist-2.0.a")
# Not in the browser: the X11 probe (SDL's own video is used) and libcurl (the page's fetch).
add_library(PkgConfig::X11 INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::CURL INTERFACE IMPORTED GLOBAL)
# One thread: the game's only worker (HTTP) is replaced by the page's fetch.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# RapidJSON is header-only; a copy of Debian's headers, apart from the system's include folder.
find_path(_tq_rapidjson rapidjson/document.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT _tq_rapidjson)
  message(FATAL_ERROR "RapidJSON (rapidjson/document.h) not found: install the Debian package rapidjson-dev")
endif()
file(COPY "${_tq_rapidjson}/rapidjson" DESTINATION "${CMAKE_BINARY_DIR}/web-include")
set(RAPIDJSON_INCLUDE_DIR "${CMAKE_BINARY_DIR}/web-include")
