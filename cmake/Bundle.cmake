# The editor's bundle, laid out as the original's:
#   <bundle>/lib/               the shell and every library (it finds the bundle
#                               from its own path: the folder above its binary)
#   <bundle>/Resources/         generated images, translations, manual
#   <bundle>/Resources/Plugins/ the add-ons
set(TOLLAN_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
set(TOLLAN_BUNDLE_RESOURCES ${TOLLAN_BUNDLE_DIR}/Resources)
set(TOLLAN_BUNDLE_PLUGINS ${TOLLAN_BUNDLE_RESOURCES}/Plugins)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${TOLLAN_BUNDLE_DIR}/lib)
file(MAKE_DIRECTORY ${TOLLAN_BUNDLE_PLUGINS})

add_subdirectory(${CMAKE_SOURCE_DIR}/host/bundle ${CMAKE_BINARY_DIR}/host/bundle)

# Once every target exists: the shell comes with its resources, and its tests
# know where the bundle was laid out.
function(tollan_bundle_finish)
  if(TARGET tollan_genericeditor)
    add_dependencies(tollan_genericeditor tollan_bundle_resources)
  endif()
  if(TARGET genericeditor_tests)
    target_compile_definitions(genericeditor_tests PRIVATE TOLLAN_TEST_BUNDLE_DIR="${TOLLAN_BUNDLE_DIR}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tollan_bundle_finish)
