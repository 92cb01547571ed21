# Continents: a few large land masses in a wide ocean, with hills and mountain ranges.
# A map script answers generatePlotTypes(): one plot type per plot, row by row from the bottom row.
import GkPythonExtensions as gk


def describe():
    return "Continents"


def _plot_types(grain, land_percent):
    game_map = gk.GyMap()
    width, height = game_map.getGridWidth(), game_map.getGridHeight()
    rand = gk.GyGame().getMapRand()
    sea_change = gk.GyGlobalContext().getSeaLevelInfo(game_map.getSeaLevel()).getSeaLevelChange()

    land = gk.GyFractal()
    land.fracInit(width, height, grain, rand, 1 | 4, 7, 6)  # wraps east-west, thin at the poles
    relief = gk.GyFractal()
    relief.fracInit(width, height, grain + 2, rand, 1, 7, 6)

    water_percent = min(max(100 - land_percent + sea_change, 10), 95)
    shore = land.getHeightFromPercent(water_percent)
    hills = relief.getHeightFromPercent(82)
    peaks = relief.getHeightFromPercent(95)

    types = []
    for y in range(height):
        for x in range(width):
            if land.getHeight(x, y) <= shore:
                types.append(int(gk.PlotTypes.PLOT_OCEAN))
            elif relief.getHeight(x, y) >= peaks:
                types.append(int(gk.PlotTypes.PLOT_PEAK))
            elif relief.getHeight(x, y) >= hills:
                types.append(int(gk.PlotTypes.PLOT_HILLS))
            else:
                types.append(int(gk.PlotTypes.PLOT_LAND))
    return types


def generatePlotTypes():
    return _plot_types(grain=1, land_percent=38)
