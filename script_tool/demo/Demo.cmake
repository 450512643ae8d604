# The demo folder ${CMAKE_BINARY_DIR}/demo, made by qarn.exe itself under Wine
# from the text scripts in demo/scripts. Not part of ALL: it needs Wine.
set(QARN_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
file(GLOB QARN_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo/scripts/*.txt)
add_custom_command(
  OUTPUT ${QARN_DEMO_DIR}/.made-by-qarn
  COMMAND ${CMAKE_COMMAND}
          -DRUN=${TOLVANE_WINE_RUN} -DSTATE=${TOLVANE_WINE_STATE}
          -DQARN=$<TARGET_FILE:qarn> -DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/demo/scripts
          -DDEMO=${QARN_DEMO_DIR}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/demo/MakeDemo.cmake
  DEPENDS qarn ${QARN_DEMO_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/demo/MakeDemo.cmake
  COMMENT "Making the demo folder with qarn.exe"
  VERBATIM)
add_custom_target(demo DEPENDS ${QARN_DEMO_DIR}/.made-by-qarn)
