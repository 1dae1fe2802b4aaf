# Manual pages are installed compressed, as Debian wants them.
include(GNUInstallDirs)

# A manual page compressed as Debian wants it: ferlune_man_page(SOURCE COMPONENT).
function(ferlune_man_page source component)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${name}" VERBATIM)
  add_custom_target(${name}-gz ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
