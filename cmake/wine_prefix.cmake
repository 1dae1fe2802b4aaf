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
