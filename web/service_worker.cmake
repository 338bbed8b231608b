# Writes the site's service worker from its template: the list of the files it keeps and a
# version made from their contents, so that a build that changes any of them caches anew.
#   cmake -DSITE=DIR "-DFILES=NAME;..." -DTEMPLATE=FILE -P service_worker.cmake
set(contents "")
set(quoted "")
foreach(name IN LISTS FILES)
  if(NOT name STREQUAL "./")
    file(SHA256 ${SITE}/${name} hash)
    string(APPEND contents "${name} ${hash}\n")
  endif()
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 DAMPPLOT_SITE_VERSION)
list(JOIN quoted ", " DAMPPLOT_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
