# What the programs a user gets carry about themselves, made from the
# project's version (project() in the top CMakeLists.txt).
#
#   TolvaneVersion.h (in TOLVANE_GENERATED_DIR)
#     TOLVANE_VERSION, the version as text, for the programs' own use.
#
#   tolvane_add_version_resource(TARGET DESCRIPTION)
#     Gives a Windows program a version resource: file and product version,
#     product name, DESCRIPTION, copyright line, original file name.

set(TOLVANE_AUTHORS "The Tolvane developers")
set(TOLVANE_COPYRIGHT "Copyright (C) 2026 the Tolvane developers")
set(TOLVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TolvaneVersion.h.in ${TOLVANE_GENERATED_DIR}/TolvaneVersion.h @ONLY)

function(tolvane_add_version_resource target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(TOLVANE_RESOURCE_NAME ${name})
  set(TOLVANE_RESOURCE_FILE ${name}.exe)
  set(TOLVANE_RESOURCE_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
