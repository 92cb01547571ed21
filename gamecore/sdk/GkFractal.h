/*
 * Declares a grid of 32-bit heights with its size, exponents, flags and grain, filled by one of
 * two init calls and read by position or percentage.
 */
#pragma once
// The core's fractal height map, made by the engine for the map scripts (56 bytes the engine allocates).
#include "GkForward.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GkFractal
{
public:
    GkFractal();
    virtual ~GkFractal();

    void fracInit(int width, int height, int grain, GkRandom& random, int flags, GkFractal* rifts, int xExp,
                  int yExp);
    void fracInitHinted(int width, int height, int grain, GkRandom& random, const int* hints,
                        std::size_t hintCount, int flags, GkFractal* rifts, int xExp, int yExp);
    int getHeight(int x, int y);
    int getHeightFromPercent(int percent);

protected:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_xExp = 0;
    std::int32_t m_yExp = 0;
    std::int32_t m_flags = 0;
    std::int32_t m_grain = 0;
    std::vector<std::int32_t> m_heights;
};
// 8 bytes of table pointer, six 32-bit fields (24) and a 24-byte vector make 56.
static_assert(sizeof(GkFractal) == 56 && alignof(GkFractal) == 8);
