# The tests of the Windows build, one program per folder as on Linux, run
# under Wine by scripts/windows.sh. A test that makes a drive world or
# starts processes uses the Linux test support and stays on Linux: on
# Windows its C: would be the machine's own. The whole runs are the Linux
# scenarios, run against datwacht.exe through Wine (scripts/wine-scenarios.sh).
foreach(layer "common:dw_common" "platform:dw_platform" "platform/files:dw_platform"
              "platform/shell:dw_platform" "platform/host:dw_platform" "report:dw_report"
              "statefile:dw_statefile" "listing:dw_listing" "app:dw_app")
  string(REPLACE ":" ";" layer "${layer}")
  list(GET layer 0 dir)
  list(GET layer 1 library)
  file(GLOB candidates CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*_test.cc)
  set(tests "")
  foreach(test ${candidates})
    file(STRINGS ${test} linux_only REGEX "#include [<\"](support/|unistd|sys/|fcntl|signal|termios|pty)")
    if(NOT linux_only)
      list(APPEND tests ${test})
    endif()
  endforeach()
  if(tests)
    string(REPLACE "/" "_" name "${dir}_tests")
    add_executable(${name} ${tests})
    target_link_libraries(${name} PRIVATE ${library} GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    # With the toolchain's emulator CTest starts it under Wine.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
endforeach()

# Helpers of the scenarios that only a Windows program can play.
add_executable(windows_peer tests/windows/windows_peer.cc)
target_link_options(windows_peer PRIVATE -municode)
set_target_properties(windows_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
