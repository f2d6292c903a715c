# Registers a GoogleTest binary with CTest as one test per test suite (one process runs the whole
# suite), or one per test for the suites named in SUITE_ALONE. Included by CTest before a run,
# from the file orvena_suite_tests() generates: the binary is listed again only when it is newer
# than the registrations made from it.
#
# In: SUITE_EXECUTABLE, SUITE_WORKING_DIR, SUITE_LABEL, SUITE_ALONE (suite names), SUITE_ON_SCREEN
#     (Suite.Test names), SUITE_TIMEOUT,
#     SUITE_FILE (where the registrations go), SUITE_INCLUDE_FILE (the file that set these).

if(NOT EXISTS "${SUITE_EXECUTABLE}")
  get_filename_component(_name "${SUITE_EXECUTABLE}" NAME)
  add_test(${_name}_NOT_BUILT ${_name}_NOT_BUILT)
  return()
endif()

if(NOT EXISTS "${SUITE_FILE}" OR NOT "${SUITE_FILE}" IS_NEWER_THAN "${SUITE_EXECUTABLE}"
   OR NOT "${SUITE_FILE}" IS_NEWER_THAN "${SUITE_INCLUDE_FILE}"
   OR NOT "${SUITE_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(
    COMMAND "${SUITE_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${SUITE_WORKING_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _errors
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${SUITE_EXECUTABLE} --gtest_list_tests failed (${_result}):\n${_output}\n${_errors}")
  endif()

  # A value parameter's description may hold any character; only the names are needed.
  string(REPLACE "[" "" _output "${_output}")
  string(REPLACE "]" "" _output "${_output}")
  string(REPLACE ";" "" _output "${_output}")
  string(REPLACE "\\" "" _output "${_output}")
  string(REPLACE "\n" ";" _lines "${_output}")

  # Each test's output names the test that failed; the all-skipped line comes from TestMain.
  set(_properties
    LABELS "${SUITE_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${SUITE_TIMEOUT}
    WORKING_DIRECTORY "${SUITE_WORKING_DIR}"
    SKIP_REGULAR_EXPRESSION "Every test of this run was skipped")
  macro(_suite_register name filter)
    string(APPEND _script
      "add_test([==[${SUITE_LABEL}:${name}]==] [==[${SUITE_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==]"
      ")\n"
      "set_tests_properties([==[${SUITE_LABEL}:${name}]==] PROPERTIES")
    foreach(_value IN LISTS _properties)
      string(APPEND _script " [==[${_value}]==]")
    endforeach()
    string(APPEND _script ")\n")
    math(EXPR _count "${_count} + 1")
  endmacro()
  # The tests that need a real window system (drags, which the offscreen platform ends at once)
  # run under Xvfb with the xcb platform, label "screen": scripts/test runs them after the rest.
  macro(_on_screen_register name)
    string(APPEND _script
      "add_test([==[${SUITE_LABEL}:${name}]==] [==[${SUITE_EXECUTABLE}]==] [==[--gtest_filter=${name}]==])\n"
      "set_tests_properties([==[${SUITE_LABEL}:${name}]==] PROPERTIES LABELS screen"
      " ENVIRONMENT QT_QPA_PLATFORM=xcb TIMEOUT ${SUITE_TIMEOUT} WORKING_DIRECTORY [==[${SUITE_WORKING_DIR}]==])\n")
  endmacro()
  # Tests named Screenshot... only take pictures of windows for a person to look at: they are
  # tools of scripts/walk (label "screenshots"), outside the suites and the default run.
  macro(_screenshot_register name)
    string(APPEND _script
      "add_test([==[${SUITE_LABEL}:${name}]==] [==[${SUITE_EXECUTABLE}]==] [==[--gtest_filter=${name}]==])\n"
      "set_tests_properties([==[${SUITE_LABEL}:${name}]==] PROPERTIES LABELS screenshots"
      " TIMEOUT ${SUITE_TIMEOUT} WORKING_DIRECTORY [==[${SUITE_WORKING_DIR}]==])\n")
  endmacro()
  set(_script "")
  set(_suite "")
  set(_alone -1)
  set(_count 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      # CTest reads this file under the old policies: no IN_LIST.
      list(FIND SUITE_ALONE "${_suite}" _alone)
      if(_alone EQUAL -1)
        set(_negative "${_suite}.Screenshot*")
        foreach(_test IN LISTS SUITE_ON_SCREEN)
          if(_test MATCHES "^${_suite}\\.")
            string(APPEND _negative ":${_test}")
          endif()
        endforeach()
        _suite_register("${_suite}" "${_suite}.*-${_negative}")
      endif()
    elseif(_line MATCHES "^  (Screenshot[^ ]*)")
      _screenshot_register("${_suite}.${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^  ([^ ]+)")
      set(_test "${_suite}.${CMAKE_MATCH_1}")
      list(FIND SUITE_ON_SCREEN "${_test}" _on_screen)
      if(NOT _on_screen EQUAL -1)
        _on_screen_register("${_test}")
      elseif(NOT _alone EQUAL -1)
        _suite_register("${_test}" "${_test}")
      endif()
    endif()
  endforeach()
  if(_count EQUAL 0)
    message(FATAL_ERROR "${SUITE_EXECUTABLE} lists no test")
  endif()
  file(WRITE "${SUITE_FILE}" "${_script}")
endif()
include("${SUITE_FILE}")
