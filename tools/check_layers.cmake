# Checks that the folders run one way: no file includes a header of a
# folder above its own, no folder's CMakeLists.txt links a library of a
# folder above it, and no include climbs out of its folder with "..".
# Run as a test:
#   cmake -DSOURCE_DIR=... "-DFOLDERS=a;b/c;..." -DTEST_SUPPORT=... -P check_layers.cmake
# FOLDERS names the folders from the bottom up, relative to SOURCE_DIR; a
# folder's files are everything below it (its tests/ and fuzz/ too). The
# tests of every folder may use the test support (TEST_SUPPORT, one of
# FOLDERS) as well, also those of a folder it rests on.
# Headers are included by their bare names: an include finds the header of
# its own folder first, else one of a folder below.

cmake_minimum_required(VERSION 3.25)
set(failures "")

# Which folders hold each header name, and which folder makes each library
# (by their positions in FOLDERS).
set(rank 0)
foreach(folder IN LISTS FOLDERS)
  set(path "${SOURCE_DIR}/${folder}")
  if(NOT IS_DIRECTORY "${path}")
    list(APPEND failures "${folder}/ is no folder")
  endif()
  file(GLOB_RECURSE headers RELATIVE "${path}" "${path}/*.h")
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    list(APPEND holders_${name} ${rank})
  endforeach()
  file(READ "${path}/CMakeLists.txt" cmake_text)
  string(REGEX MATCHALL "add_(library|executable)\\([A-Za-z0-9_.+-]+" made "${cmake_text}")
  foreach(target IN LISTS made)
    string(REGEX REPLACE "^[^(]*\\(" "" target "${target}")
    set(maker_${target} ${rank})
  endforeach()
  set(name_${rank} "${folder}")
  math(EXPR rank "${rank} + 1")
endforeach()

list(FIND FOLDERS "${TEST_SUPPORT}" test_support_rank)
set(rank 0)
foreach(folder IN LISTS FOLDERS)
  set(path "${SOURCE_DIR}/${folder}")
  file(GLOB_RECURSE sources "${path}/*.h" "${path}/*.cpp")
  foreach(source IN LISTS sources)
    set(source_rank ${rank})
    if(source MATCHES "/tests/" AND rank LESS test_support_rank)
      set(source_rank ${test_support_rank})
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(included MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND failures "${shown} includes ${included}, outside its folder")
        continue()
      endif()
      get_filename_component(name "${included}" NAME)
      if(NOT DEFINED holders_${name} OR rank IN_LIST holders_${name} OR source_rank IN_LIST holders_${name})
        continue()  # a system header, or one of its own folder
      endif()
      set(below FALSE)
      set(above "")
      foreach(holder IN LISTS holders_${name})
        if(holder LESS source_rank)
          set(below TRUE)
        else()
          set(above "${name_${holder}}")
        endif()
      endforeach()
      if(NOT below)
        list(APPEND failures "${shown} includes ${name} of the higher folder ${above}/")
      endif()
    endforeach()
  endforeach()

  # Every library named in a link call, a test program's or a fuzz target's
  # LIBS, must be made at or below this folder.
  file(READ "${path}/CMakeLists.txt" cmake_text)
  string(REGEX MATCHALL "(target_link_libraries|olmar_add_tests|olmar_fuzz_target)\\([^)]*\\)" calls "${cmake_text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "[()\n\t ]+" ";" words "${call}")
    foreach(word IN LISTS words)
      if(DEFINED maker_${word} AND maker_${word} GREATER rank)
        list(APPEND failures "${folder}/CMakeLists.txt links ${word} of the higher folder ${name_${maker_${word}}}/")
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the folders use one above them:\n  ${text}")
endif()
list(LENGTH FOLDERS count)
message(STATUS "${count} folders, every include and every link runs downward")
