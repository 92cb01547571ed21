# Reads the sample game's packed plot lists: "x,y;x,y;...".
origin = 'sample game'


def plots(text):
    return [tuple(int(part) for part in pair.split(',')) for pair in text.split(';') if pair]
