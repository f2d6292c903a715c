# Runs "lngtool --dump LNG" into DUMP and compares it with SOURCE byte for byte.
execute_process(COMMAND ${LNGTOOL} --dump ${LNG}
  OUTPUT_FILE ${DUMP}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lngtool --dump ${LNG} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DUMP} ${SOURCE}
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "The dump of ${LNG} (${DUMP}) differs from ${SOURCE}")
endif()
