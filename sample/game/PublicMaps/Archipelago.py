# Archipelago: many small islands; boats matter.
# A map script answers generatePlotTypes(): one plot type per plot, row by row from the bottom row.
import GkPythonExtensions as gk


def describe():
    return "Archipelago"


def generatePlotTypes():
    game_map = gk.GyMap()
    width, height = game_map.getGridWidth(), game_map.getGridHeight()
    rand = gk.GyGame().getMapRand()
    sea_change = gk.GyGlobalContext().getSeaLevelInfo(game_map.getSeaLevel()).getSeaLevelChange()

    islands = gk.GyFractal()
    islands.fracInit(width, height, 3, rand, 1 | 4, 7, 6)
    shore = islands.getHeightFromPercent(min(max(70 + sea_change, 10), 95))
    crest = islands.getHeightFromPercent(96)

    types = []
    for y in range(height):
        for x in range(width):
            height_here = islands.getHeight(x, y)
            if height_here <= shore:
                types.append(int(gk.PlotTypes.PLOT_OCEAN))
            elif height_here >= crest:
                types.append(int(gk.PlotTypes.PLOT_HILLS))
            else:
                types.append(int(gk.PlotTypes.PLOT_LAND))
    return types


def generateTerrainTypes():
    # Warm islands: grassland inland, plains on the coasts; water and relief are left to the game.
    game_map = gk.GyMap()
    context = gk.GyGlobalContext()
    grass = context.getInfoTypeForString("TERRAIN_GRASS")
    plains = context.getInfoTypeForString("TERRAIN_PLAINS")
    terrains = []
    for index in range(game_map.numPlots()):
        plot = game_map.plotByIndex(index)
        if plot.getPlotType() != int(gk.PlotTypes.PLOT_LAND):
            terrains.append(-1)
            continue
        coastal = False
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            neighbour = game_map.plot(plot.getX() + dx, plot.getY() + dy)
            if not neighbour.isNone() and neighbour.isWater():
                coastal = True
        terrains.append(plains if coastal else grass)
    return terrains
