# The functions CMakeLists.txt builds its lists with.
#
# Each library lists its sources; POSIX and WIN32 hold each host's side of
# the host boundary, of which a build takes one. A library's headers are
# found only through an include folder of its own in the build tree, links
# to them under their usual names; a target sees the folders of itself and
# of what it links. So an include that points up finds no header, and a
# call that points up does not link.

define_property(GLOBAL PROPERTY DATWACHT_LISTED BRIEF_DOCS "Files the build lists"
                FULL_DOCS "Every source and header named in a list, for either host.")

# Notes files (relative to `root`) as listed.
function(datwacht_listed root)
  foreach(file ${ARGN})
    set_property(GLOBAL APPEND PROPERTY DATWACHT_LISTED ${root}/${file})
  endforeach()
endfunction()

# Gives `target` the include folder `folder` holding `root`'s headers.
function(datwacht_include_folder target scope folder root)
  set(folder ${CMAKE_BINARY_DIR}/include/${folder})
  # Made anew, so that a header taken off a list is no longer found.
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(header ${ARGN})
    get_filename_component(parent ${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${root}/${header} ${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${folder})
  datwacht_listed(${root} ${ARGN})
endfunction()

# datwacht_library(name [ROOT folder] SOURCES ... POSIX ... WIN32 ...
#                  HEADERS ... PRIVATE_HEADERS ... USES libraries ...)
# Paths are relative to ROOT, src/ unless given; PRIVATE_HEADERS are seen by
# the library alone (and its own tests).
function(datwacht_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT"
                        "SOURCES;POSIX;WIN32;HEADERS;PRIVATE_HEADERS;USES")
  if(NOT arg_ROOT)
    set(arg_ROOT ${CMAKE_SOURCE_DIR}/src)
  endif()
  datwacht_listed(${arg_ROOT} ${arg_SOURCES} ${arg_POSIX} ${arg_WIN32})
  set(sources ${arg_SOURCES})
  if(WIN32)
    list(APPEND sources ${arg_WIN32})
  else()
    list(APPEND sources ${arg_POSIX})
  endif()
  list(TRANSFORM sources PREPEND ${arg_ROOT}/)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${arg_USES})
    datwacht_include_folder(${name} PUBLIC ${name} ${arg_ROOT} ${arg_HEADERS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_USES})
    datwacht_include_folder(${name} INTERFACE ${name} ${arg_ROOT} ${arg_HEADERS})
  endif()
  if(arg_PRIVATE_HEADERS)
    datwacht_include_folder(${name} PRIVATE ${name}-private ${arg_ROOT} ${arg_PRIVATE_HEADERS})
  endif()
endfunction()

# datwacht_tests(name USES libraries... SUPPORT libraries... TESTS ...
#                LINUX_ONLY ... WIN32_ONLY ... [PRIVATE_OF library])
# One test program of a folder. It links the folder's library and what that
# may use, nothing above it, so a test that reaches up does not build.
# TESTS run on both hosts (under Wine for the Windows build), LINUX_ONLY
# ones on Linux alone, WIN32_ONLY ones in the Windows build alone. SUPPORT
# is the test support they link. PRIVATE_OF gives the tests
# that library's own headers. Paths are relative to the checkout.
function(datwacht_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PRIVATE_OF"
                        "USES;SUPPORT;TESTS;LINUX_ONLY;WIN32_ONLY")
  datwacht_listed(${CMAKE_SOURCE_DIR} ${arg_TESTS} ${arg_LINUX_ONLY} ${arg_WIN32_ONLY})
  if(WIN32)
    set(tests ${arg_TESTS} ${arg_WIN32_ONLY})
  else()
    set(tests ${arg_TESTS} ${arg_LINUX_ONLY})
  endif()
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE ${arg_USES} ${arg_SUPPORT} GTest::gtest_main)
  if(arg_PRIVATE_OF)
    target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/include/${arg_PRIVATE_OF}-private)
  endif()
  if(WIN32)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    # With the toolchain's emulator CTest starts it under Wine.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  else()
    add_dependencies(${name} datwacht make_statefiles)
    # One CTest entry per case, so that a failure names it and ctest -j
    # spreads them; listing the cases under a sanitizer can take a while.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES)
  endif()
endfunction()

# Every source and header below the FOLDERS is in a list: one left out would
# not be built, or its tests never run. WITHOUT_TESTS: a build without the
# tests lists no test, so the tests are not looked at.
function(datwacht_check_listed)
  cmake_parse_arguments(PARSE_ARGV 0 arg "WITHOUT_TESTS" "" "FOLDERS")
  get_property(listed GLOBAL PROPERTY DATWACHT_LISTED)
  foreach(folder ${arg_FOLDERS})
    file(GLOB_RECURSE present CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cc
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(file ${present})
      if(arg_WITHOUT_TESTS AND file MATCHES "_test\\.(cc|h)$")
        continue()
      endif()
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
        message(SEND_ERROR "${shown} is in no list of CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
endfunction()
