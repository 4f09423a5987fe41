# Checks that torva's layers run one way: no file includes a header of a
# layer above its own, and no include climbs out of its folder with "..".
# Run as a test:  cmake -DTORVA_DIR=... "-DTORVA_LAYERS=a;b" -DFAXFILE_DIR=... -P check_layers.cmake
# TORVA_LAYERS names torva's layer folders from the bottom up.
# Headers are included by their bare names, so a header name may belong to
# one layer only.

set(layers "${FAXFILE_DIR}")
foreach(layer IN LISTS TORVA_LAYERS)
  list(APPEND layers "${TORVA_DIR}/${layer}")
endforeach()

set(failures "")

# Which layer each header belongs to (its position in the list above).
set(rank 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE headers RELATIVE "${layer}" "${layer}/*.h")
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    if(DEFINED owner_${name})
      list(APPEND failures "header name ${name} appears in two layers")
    endif()
    set(owner_${name} ${rank})
    set(folder_${name} "${layer}")
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(rank 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources "${layer}/*.h" "${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      file(RELATIVE_PATH shown "${TORVA_DIR}/.." "${source}")
      if(included MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND failures "${shown} includes ${included}, outside its folder")
        continue()
      endif()
      get_filename_component(name "${included}" NAME)
      if(DEFINED owner_${name} AND owner_${name} GREATER rank)
        file(RELATIVE_PATH above "${TORVA_DIR}/.." "${folder_${name}}")
        list(APPEND failures "${shown} includes ${name} of the higher layer ${above}/")
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "torva's layers include upward:\n  ${text}")
endif()
list(LENGTH layers count)
message(STATUS "torva: ${count} layers, every include runs downward")
