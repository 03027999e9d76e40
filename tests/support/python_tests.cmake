# qv_add_python_tests(SCRIPT FILE [PREFIX NAME] [ARGS ...] [PROPERTIES ...])
#
# One CTest test for each test of the unittest module FILE, found when configuring
# (python_tests.py lists them) and named PREFIX.Class.Method in CapWords; a change to the module
# configures the tests again. Each runs as `FILE ARGS... ID`; the module answers 77 when its
# test was skipped, which CTest reports as a skip. PROPERTIES are set on every test.
set(QV_PYTHON_TESTS_LISTER ${CMAKE_CURRENT_LIST_DIR}/python_tests.py)

function(qv_add_python_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "SCRIPT;PREFIX" "ARGS;PROPERTIES")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${arg_SCRIPT} ${QV_PYTHON_TESTS_LISTER})
  execute_process(COMMAND ${Python3_EXECUTABLE} -B ${QV_PYTHON_TESTS_LISTER} ${arg_SCRIPT}
    OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(listed STREQUAL "")
    message(FATAL_ERROR "${arg_SCRIPT} holds no test")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  if(arg_PREFIX)
    set(arg_PREFIX "${arg_PREFIX}.")
  endif()
  foreach(line IN LISTS listed)
    string(REPLACE " " ";" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 id)
    add_test(NAME ${arg_PREFIX}${name}
      COMMAND ${Python3_EXECUTABLE} -B ${arg_SCRIPT} ${arg_ARGS} ${id})
    set_tests_properties(${arg_PREFIX}${name} PROPERTIES SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
  endforeach()
endfunction()
