# Rejects quoted includes that would step around the layers' include trees: a path that
# climbs out of the including file's folder ("../store/Store.h") or an absolute one finds a
# header of any layer, whatever the including layer links.
#
#   cmake -DLIST=<file naming one source per line> -DROOT=<source root> -DSTAMP=<file>
#         -P CheckIncludes.cmake
file(STRINGS ${LIST} files)
set(bad)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(name ${CMAKE_MATCH_1})
      if(name MATCHES "(^|/)\\.\\.(/|$)" OR name MATCHES "^/")
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE shown)
        list(APPEND bad "${shown}: #include \"${name}\"")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " bad)
  message(FATAL_ERROR "Include a header by its layer folder (\"store/Store.h\"), never by a "
                      "path around the layers:\n  ${bad}")
endif()
file(TOUCH ${STAMP})
