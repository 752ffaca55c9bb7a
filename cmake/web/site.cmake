# Makes the site folder complete after the program is linked into it: the page's own files and its icons beside
# the program's, and the service worker, which lists them all under a version made from their contents (a new
# build gets a new cache in the browser, the old one is dropped).
#
#   cmake -DSITE=DIR -DPAGE=DIR -DNATIVE_DIR=DIR -P site.cmake
file(GLOB page_files LIST_DIRECTORIES false "${PAGE}/*")
foreach(file ${page_files})
  get_filename_component(name "${file}" NAME)
  if(NOT name STREQUAL "sw.js")
    file(COPY_FILE "${file}" "${SITE}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
foreach(size 192 512)
  file(COPY_FILE "${NATIVE_DIR}/zeplo-icon-${size}.png" "${SITE}/icon-${size}.png" ONLY_IF_DIFFERENT)
endforeach()

file(GLOB site_files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM site_files sw.js)
list(SORT site_files)
set(hashes "")
set(ZEPLO_SITE_FILES "'./'")
foreach(name ${site_files})
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND ZEPLO_SITE_FILES ", '${name}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 ZEPLO_SITE_VERSION)
configure_file("${PAGE}/sw.js" "${SITE}/sw.js" @ONLY)
