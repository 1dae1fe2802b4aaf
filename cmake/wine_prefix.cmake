# The Wine prefix and server of a cross build's test run.

# Wine makes its prefix on first use, which takes longer than listing a test program's tests may
# (about ten seconds): the prefix is made once, when the build is configured, and its server is
# awaited so that nothing of Wine outlives the step.
if(NOT EXISTS ${FERLUNE_WINEPREFIX}/system.reg)
  message(STATUS "Making the Wine prefix ${FERLUNE_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                  RESULT_VARIABLE wineboot_result OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${FERLUNE_WINE_ENV} wineserver --wait)
  if(NOT wineboot_result EQUAL 0)
    message(FATAL_ERROR "wineboot could not make ${FERLUNE_WINEPREFIX}: ${wineboot_result}")
  endif()
endif()

# One server for the whole run, stopped at its end, also when tests failed. Left to itself, Wine
# starts and stops a server around each test program, and a program that starts while the
# previous server is going away fails to connect. Should the stop never run (an interrupted run),
# the server still leaves a minute after its last program. The server, and the system processes
# that Wine starts with the first program, stay in the background: they must not hold on to the
# output that ctest waits on, so one program without output starts them.
add_test(NAME wine_server_start
         COMMAND ${FERLUNE_WINE_ENV} sh -c
                 "{ wineserver --persistent=60 && wine cmd /c exit; } </dev/null >/dev/null 2>&1")
add_test(NAME wine_server_stop COMMAND ${FERLUNE_WINE_ENV} wineserver --kill)
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine_server LABELS wine)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_server LABELS wine)
set(FERLUNE_TEST_PROPERTIES FIXTURES_REQUIRED wine_server)
