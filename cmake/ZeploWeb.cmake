# The browser build (Emscripten). The game's modules compile to wasm as they are; what runs on the build machine
# (the font compiler, the tools that make the data files) comes from a native build of the same tree, and the
# FM chip cores from Debian's adplug source package.
enable_language(C)

# Debian's emcc finds its JavaScript parser only in Debian's node modules folder, whatever node is on PATH.
set(ZEPLO_NODE_MODULES /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${ZEPLO_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${ZEPLO_NODE_MODULES})

# HostQuit and the loaders' errors are exceptions; Emscripten leaves them out unless asked.
add_compile_options(-fexceptions "SHELL:$<$<COMPILE_LANGUAGE:CXX>:-include ${PROJECT_SOURCE_DIR}/cmake/web/no_page_size.h>")
add_link_options(-fexceptions)

# The native build that makes the data files and the font tables (the release build, shared with scripts/play).
set(ZEPLO_NATIVE_DIR "${PROJECT_SOURCE_DIR}/build/release" CACHE PATH "native build tree that makes the data files")
if(NOT EXISTS "${ZEPLO_NATIVE_DIR}/CMakeCache.txt")
  message(STATUS "Configuring the native build in ${ZEPLO_NATIVE_DIR}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX
            ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${ZEPLO_NATIVE_DIR} -G Ninja -DCMAKE_BUILD_TYPE=Release
    COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ZEPLO_NATIVE_DATA_DIR "${ZEPLO_NATIVE_DIR}/data")
set(ZEPLO_NATIVE_DATA_FILES)
foreach(name zeplo.stg zeplo.gpg zeplo0.mdi zeplo1.mdi zeplo2.mdi zeplo3.mdi zeplo4.mdi zeplo5.mdi zeplo6.mdi
             zeplo7.mdi zeplo_iv.mdi)
  list(APPEND ZEPLO_NATIVE_DATA_FILES "${ZEPLO_NATIVE_DATA_DIR}/${name}")
endforeach()
add_custom_target(zeplo_native
  COMMAND ${CMAKE_COMMAND} --build ${ZEPLO_NATIVE_DIR} --target zeplo zeplo_data zeplo_font_tables
  BYPRODUCTS ${ZEPLO_NATIVE_DIR}/src/generated/text_font_glyphs.h ${ZEPLO_NATIVE_DATA_FILES}
             ${ZEPLO_NATIVE_DIR}/zeplo-icon-192.png ${ZEPLO_NATIVE_DIR}/zeplo-icon-512.png
  COMMENT "Building the data files and the font tables natively"
  VERBATIM)

# Where the program finds its data in the browser: the page keeps this folder in the browser's storage.
set(ZEPLO_WEB_DATA_DIR /save)

# Nuked OPL3 and MAME's YM3812, compiled from Debian's adplug source (scripts/web-setup fetches it).
set(ZEPLO_ADPLUG_SOURCE "${PROJECT_SOURCE_DIR}/build/adplug-source" CACHE PATH "where Debian's adplug source is unpacked")
file(GLOB adplug_trees LIST_DIRECTORIES true "${ZEPLO_ADPLUG_SOURCE}/adplug-*")
list(FILTER adplug_trees INCLUDE REGEX "/adplug-[^/]*$")
set(adplug_src "")
foreach(tree ${adplug_trees})
  if(IS_DIRECTORY "${tree}" AND EXISTS "${tree}/src/nukedopl.c" AND EXISTS "${tree}/src/fmopl.c")
    set(adplug_src "${tree}/src")
  endif()
endforeach()
if(NOT adplug_src)
  message(FATAL_ERROR "Debian's adplug source is not in ${ZEPLO_ADPLUG_SOURCE}: "
                      "`bash scripts/web-setup` fetches it (apt-get source adplug, in that folder)")
endif()
# The cores' headers under the names the sound side includes them by, as the desktop's libadplug-dev has them.
set(adplug_include "${CMAKE_BINARY_DIR}/adplug-include")
foreach(header fmopl.h nukedopl.h)
  configure_file("${adplug_src}/${header}" "${adplug_include}/adplug/${header}" COPYONLY)
endforeach()
add_library(zeplo_adplug_cores STATIC "${adplug_src}/fmopl.c" "${adplug_src}/nukedopl.c")
target_include_directories(zeplo_adplug_cores SYSTEM PUBLIC "${adplug_include}")
target_compile_options(zeplo_adplug_cores PRIVATE -w)
