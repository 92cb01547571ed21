# The sample game's dice for its map scripts, named as a game might name them.
origin = 'sample game'


def roll(sides, seed):
    return seed % sides + 1
