# The Debian packages that `make package` builds with CPack: ferlune, the window, and
# ferlune-scan, the command. Each install rule names the package it belongs to as its
# component, "window" or "scanner". Every package carries the copyright file and the changelog
# of packaging/debian, whose first entry must name this version.
include(GNUInstallDirs)

set(FERLUNE_DEBIAN_FOLDER ${PROJECT_SOURCE_DIR}/packaging/debian)
file(STRINGS ${FERLUNE_DEBIAN_FOLDER}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^ferlune \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with version "
                      "${PROJECT_VERSION}: ${changelog_head}")
endif()
# The maintainer of the packages is the one who signed the changelog's first entry.
file(STRINGS ${FERLUNE_DEBIAN_FOLDER}/changelog changelog_signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- (.*>)  .*$" "\\1" FERLUNE_MAINTAINER "${changelog_signature}")

# A native package's changelog, compressed as Debian wants it, and the copyright file, in the
# documentation folder of each package.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${FERLUNE_DEBIAN_FOLDER}/changelog ${changelog_gz}
  DEPENDS ${FERLUNE_DEBIAN_FOLDER}/changelog
  COMMENT "Compressing the Debian changelog" VERBATIM)
add_custom_target(ferlune-changelog ALL DEPENDS ${changelog_gz})
foreach(component_package window:ferlune scanner:ferlune-scan)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${FERLUNE_DEBIAN_FOLDER}/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferlune)
set(CPACK_PACKAGE_VENDOR "Ferlune developers")
set(CPACK_PACKAGE_CONTACT "${FERLUNE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL window scanner)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FERLUNE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME ferlune)
# Qt finds no display without a platform plugin; its own dialogs speak French with the
# translations.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "window that lists the SNMP agents of the local network
A click broadcasts one SNMP version 1 GetRequest for sysDescr, and every
agent that answers becomes a row: its IPv4 address, its MAC address and its
description, with a filter, sorting by column and an export for
spreadsheets, in French or English.")

set(CPACK_DEBIAN_SCANNER_PACKAGE_NAME ferlune-scan)
# Without the listings, agents are listed without the names of their makers.
set(CPACK_DEBIAN_SCANNER_PACKAGE_RECOMMENDS "ieee-data, libwireshark-data")
set(CPACK_DEBIAN_SCANNER_DESCRIPTION
    "command that lists the SNMP agents of a network
It sends SNMP GetRequests for sysDescr by broadcast, multicast or unicast
sweep, in versions 1, 2c and 3 discovery, over IPv4 and IPv6, crawls the
neighbour and route tables of the agents found, and prints a table, CSV,
JSON, a graph or Prometheus service discovery. A watch keeps an inventory
and prints what changed; a systemd template unit runs it as a service.")

include(CPack)
