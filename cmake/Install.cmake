# Install rules: `cmake --install` puts the game and the data tool under the
# prefix's bin and the built demo (build/demo-data) under share/kz8/demo, the
# usual places for a packager. The installed game plays any data folder:
#   cd PREFIX/share/kz8/demo && PREFIX/bin/kz8 --data-dir ./
include(GNUInstallDirs)

install(TARGETS kz8 kz8-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(KZ8_DEMO)
  set(KZ8_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kz8/demo)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/demo-data/ DESTINATION ${KZ8_DEMO_INSTALL_DIR})

  # The install check: scripts/install-check.sh.
  add_test(NAME install_check
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/install-check.sh ${CMAKE_BINARY_DIR} ${KZ8_DEMO_INSTALL_DIR})
  set_tests_properties(install_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS install)
endif()
