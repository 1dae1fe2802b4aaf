# The two header-only libraries of the build machine's packages, and nothing else of its include
# folder, made visible to a cross build: a folder of links to them joins the search root.
set(FERLUNE_HOST_PACKAGES ${CMAKE_BINARY_DIR}/host-packages)
foreach(link include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
  get_filename_component(parent ${FERLUNE_HOST_PACKAGES}/${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK /usr/${link} ${FERLUNE_HOST_PACKAGES}/${link} SYMBOLIC)
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${FERLUNE_HOST_PACKAGES})
