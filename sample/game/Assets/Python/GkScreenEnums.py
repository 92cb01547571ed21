# The screens of the sample game, by the numbers the engine and the scripts pass around.
MAIN_INTERFACE = 0
WORLDBUILDER_SCREEN = 1
DIPLOMACY_SCREEN = 2
CITY_SCREEN = 3
TECH_CHOOSER = 4
CITIES_ADVISOR = 5
SPACESHIP_SCREEN = 6
