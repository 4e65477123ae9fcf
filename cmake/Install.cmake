# Install rules: `cmake --install` puts the game and the data tool under the
# prefix.
install(TARGETS kz8 kz8-data RUNTIME DESTINATION bin)
