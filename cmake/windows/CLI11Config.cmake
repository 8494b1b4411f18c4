# CLI11 for a Windows build on Debian: the headers of libcli11-dev, which are the same for every
# target. They are reached through an include root of their own, so that the build machine's
# /usr/include, whose C library headers are not the target's, stays out of the search path.
find_path(GENIOCONV_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT GENIOCONV_CLI11_HEADERS)
  set(CLI11_FOUND FALSE)
  return()
endif()
set(root ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${root})
if(NOT EXISTS ${root}/CLI)
  file(CREATE_LINK ${GENIOCONV_CLI11_HEADERS}/CLI ${root}/CLI SYMBOLIC)
endif()
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root})
endif()
set(CLI11_FOUND TRUE)
