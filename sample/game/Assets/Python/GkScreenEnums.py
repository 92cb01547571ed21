# The screens of the sample game, by the numbers the engine and the scripts pass around.
MAIN_INTERFACE = 0
WORLDBUILDER_SCREEN = 1
DIPLOMACY_SCREEN = 2
