# Tests of the window's services (pure functions over Qt Core and files).
# Included by tests/app/CMakeLists.txt.

# Prints GetLocaleText of the abbreviated language name, for runs under a chosen environment.
add_executable(locale_text_probe ${CMAKE_CURRENT_LIST_DIR}/locale_text_probe.cpp)
target_link_libraries(locale_text_probe PRIVATE ferlune_app)
ferlune_warnings(locale_text_probe)

add_executable(app_services_test
    ${CMAKE_CURRENT_LIST_DIR}/code_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csv_export_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/locale_text_test.cpp)
target_link_libraries(app_services_test PRIVATE ferlune_app GTest::gtest_main)
target_compile_definitions(app_services_test
    PRIVATE LOCALE_TEXT_PROBE="$<TARGET_FILE:locale_text_probe>")
add_dependencies(app_services_test locale_text_probe)
ferlune_warnings(app_services_test)
gtest_discover_tests(app_services_test PROPERTIES LABELS app)
