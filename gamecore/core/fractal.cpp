// The fractal height map: flat until the map rules come.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/sdk/GkGameCore.h"

GkFractal::GkFractal()
{}

GkFractal::~GkFractal() = default;

void GkFractal::fracInit(int, int, int, GkRandom&, int, GkFractal*, int, int)
{}

void GkFractal::fracInitHinted(int, int, int, GkRandom&, const int*, std::size_t, int, GkFractal*, int, int)
{}

int GkFractal::getHeight(int, int)
{
    return {};
}

int GkFractal::getHeightFromPercent(int)
{
    return {};
}
