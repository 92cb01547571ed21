# Small helpers the sample game's screens share.
origin = 'sample game'


def clamp(value, low, high):
    return max(low, min(high, value))
