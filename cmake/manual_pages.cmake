# The manual pages as installed: the page's .TH line names the release
# (project(VERSION)); the pages in doc/ name none, so that they can be read
# in the checkout as they are.
set(DATWACHT_MANUAL_PAGES "")
foreach(page datwacht.1 datwacht.de.1)
  set(source ${CMAKE_SOURCE_DIR}/doc/${page})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REGEX MATCH "^\\.TH [^\n]*" heading "${text}")
  string(REGEX REPLACE "\"datwacht[^\"]*\"" "\"datwacht ${PROJECT_VERSION}\"" versioned "${heading}")
  if(heading STREQUAL "" OR heading STREQUAL versioned)
    message(FATAL_ERROR "doc/${page}: its .TH line names no \"datwacht\" source")
  endif()
  string(REPLACE "${heading}" "${versioned}" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/man/${page} "${text}")
  list(APPEND DATWACHT_MANUAL_PAGES ${CMAKE_BINARY_DIR}/man/${page})
endforeach()
