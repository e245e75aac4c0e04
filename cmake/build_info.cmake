# What the program says about its build: the edition of banner line 2 and
# whether it is the Windows build, the release version (project(VERSION))
# and the commit, read from git at configure time when the sources are a
# checkout. A commit or checkout configures again, so the commit named stays
# the one built.
if(WIN32)
  set(DATWACHT_EDITION "Freie Windows-Fassung")
  set(DATWACHT_WINDOWS_BUILD true)
else()
  set(DATWACHT_EDITION "Freie Linux-Fassung")
  set(DATWACHT_WINDOWS_BUILD false)
endif()

set(DATWACHT_COMMIT "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE DATWACHT_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT DATWACHT_COMMIT MATCHES "^[0-9a-f]+$")
    set(DATWACHT_COMMIT "")
  endif()
  # HEAD's reflog changes with every commit and checkout (in a worktree
  # too, where .git is a file).
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path logs/HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE git_head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_head_log)
    get_filename_component(git_head_log ${git_head_log} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    if(EXISTS ${git_head_log})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_head_log})
    endif()
  endif()
endif()

# For scripts/package.sh, which names the packages by it.
file(WRITE ${CMAKE_BINARY_DIR}/release_version.txt "${PROJECT_VERSION}\n")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_info.h.in
               ${CMAKE_BINARY_DIR}/generated/app/build_info.h @ONLY)
