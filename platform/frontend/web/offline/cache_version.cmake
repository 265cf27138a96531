# Writes the service worker (cmake -P): TEMPLATE with @VPC_CACHE_VERSION@ replaced by a hash
# of the page's files (each file's name and SHA-256, in the order given) and @VPC_PAGE_FILES@
# by their names as JavaScript strings.
#   cmake -DTEMPLATE=sw.js -DOUTPUT=build/web/sw.js -DDIR=build/web -DFILES=a|b -P this
# (the names apart by "|", which no shell or make takes for anything)
string(REPLACE "|" ";" FILES "${FILES}")
set(summary "")
set(names "")
foreach(name ${FILES})
  file(SHA256 ${DIR}/${name} hash)
  string(APPEND summary "${name} ${hash}\n")
  list(APPEND names "\"${name}\"")
endforeach()
string(SHA256 VPC_CACHE_VERSION "${summary}")
string(SUBSTRING ${VPC_CACHE_VERSION} 0 16 VPC_CACHE_VERSION)
list(JOIN names ", " VPC_PAGE_FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
