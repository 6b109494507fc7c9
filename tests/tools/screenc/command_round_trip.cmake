# Runs screenc export and import --like on one screen and requires the text to come back
# unchanged, and a broken screen to be refused with a message.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SCREENC} export ${SCREEN} ${WORK}/screen.BIN RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "export failed: ${status}")
endif()
execute_process(COMMAND ${SCREENC} import ${WORK}/screen.BIN ${WORK}/screen.screen --like ${SCREEN}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "import failed: ${status}")
endif()
file(READ ${SCREEN} original)
file(READ ${WORK}/screen.screen imported)
if(NOT original STREQUAL imported)
  message(FATAL_ERROR "import of the export differs from ${SCREEN}; see ${WORK}/screen.screen")
endif()
string(REPLACE "03|" "04|" broken "${original}")
file(WRITE ${WORK}/broken.screen "${broken}")
execute_process(COMMAND ${SCREENC} export ${WORK}/broken.screen ${WORK}/broken.BIN
  RESULT_VARIABLE status ERROR_VARIABLE message)
if(status EQUAL 0 OR NOT message MATCHES "broken.screen:[0-9]+: row 3 expected")
  message(FATAL_ERROR "a wrong row number was not refused: ${status} ${message}")
endif()
