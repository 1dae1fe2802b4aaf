# What a cross build's tests need of Wine: its server, and locales for it to take. The prefix,
# ${FERLUNE_WINEPREFIX}, is made by scripts/windows-tests.sh on first use.

# One server for the whole run, in the run's own network namespace (scripts/windows-tests.sh),
# stopped by its process id at the end, also when tests failed. Left to itself, Wine starts and
# stops a server around each test program, and a program that starts while the previous server
# is going away fails to connect. Should the stop never run (an interrupted run), the server
# still leaves a minute after its last program.
set(FERLUNE_WINE_SERVER ${PROJECT_SOURCE_DIR}/cmake/wine_server.sh)
set(FERLUNE_WINE_SERVER_PID ${CMAKE_BINARY_DIR}/wineserver.pid)
add_test(NAME wine_server_start
         COMMAND ${FERLUNE_WINE_SERVER} start ${FERLUNE_WINEPREFIX} ${FERLUNE_WINE_SERVER_PID})
add_test(NAME wine_server_stop COMMAND ${FERLUNE_WINE_SERVER} stop ${FERLUNE_WINE_SERVER_PID})
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine_server LABELS wine)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_server LABELS wine)
set(FERLUNE_TEST_PROPERTIES FIXTURES_REQUIRED wine_server)

# Test programs list their tests when ctest runs, in that same namespace, rather than at build
# time on the machine's network. A listing may start Wine's server and system processes first,
# which is why every test program allows its listing a minute.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Wine takes the user's locale, and with it the language and the ANSI code page, from the
# environment (LC_ALL, LOCPATH); the machine may have no locale but C. These are generated here:
# French and English for the language, and code pages: Windows-1252 (en_US, fr_*), 1251 (ru_RU),
# UTF-8 (hi_IN) and the double-byte 932 (ja_JP).
set(FERLUNE_WINE_LOCALES ${CMAKE_BINARY_DIR}/locales)
set(wine_locale_files)
foreach(locale en_US fr_FR fr_BE fr_CA fr_CH ru_RU hi_IN ja_JP)
  set(folder ${FERLUNE_WINE_LOCALES}/${locale}.UTF-8)
  add_custom_command(OUTPUT ${folder}/LC_CTYPE
                     COMMAND localedef --inputfile=${locale} --charmap=UTF-8 ${folder}
                     COMMENT "Generating the locale ${locale}.UTF-8 for Wine" VERBATIM)
  list(APPEND wine_locale_files ${folder}/LC_CTYPE)
endforeach()
add_custom_target(wine_locales ALL DEPENDS ${wine_locale_files})
