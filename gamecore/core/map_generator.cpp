// Building a new game's map: the map script named by the setup makes the land, the core adds the rest.
#include "gamecore/core/state.hpp"

GkMapGenerator& GkMapGenerator::GetInstance()
{
    static GkMapGenerator value;
    return value;
}

void GkMapGenerator::generateRandomMap()
{}

void GkMapGenerator::addGameElements()
{}
