# The window's services: code page and locale over Qt's types.
# Included by app/CMakeLists.txt, which adds APP_SERVICE_SOURCES to ferlune_app and links
# APP_SERVICE_LIBRARIES.
set(APP_SERVICE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/locale_text.cpp)
# What the system provides: its code page.
if(WIN32)
  list(APPEND APP_SERVICE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_page_windows.cpp)
else()
  list(APPEND APP_SERVICE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_page_unix.cpp)
endif()
set(APP_SERVICE_LIBRARIES ferlune_discovery)
