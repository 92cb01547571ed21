// The ground's colour as the plots alone make it: terrain tiles blended by layer order, hills and peaks
// over them, detail and decals, and the fog's share of light. The frame's terrain shader draws it for the
// ground past the map's edges; the bake draws it into the cached ground the frame reads elsewhere. Compiled
// after terrain.hlsl.
Texture2DArray atlas : register(t1, space2);
Texture2DArray decals : register(t2, space2);
Texture2DArray details : register(t3, space2);
ByteAddressBuffer table : register(t4, space2);
SamplerState atlasSampler : register(s1, space2);
SamplerState decalSampler : register(s2, space2);
SamplerState detailSampler : register(s3, space2);

static const int noLayer = -1000000;

uint hashCell(int2 c, uint salt)
{
    uint h = ((uint)c.x * 0x9E3779B1u) ^ (((uint)c.y + salt * 0x632BE5ABu) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

uint word(uint index)
{
    return table.Load(index * 4);
}

// One tile of a terrain for the corners in `mask`, turned by its quarter turns; transparent when the terrain
// has no tile for the mask.
float4 tile(uint terrain, uint mask, int2 cell, float2 uv, float2 dx, float2 dy)
{
    uint head = word(terrainCount + terrain * 16 + mask);
    uint count = head & 255;
    if (count == 0)
        return float4(0, 0, 0, 0);
    uint e = word((head >> 8) + modWord(hashCell(tilePlace(cell), terrain), count));
    uint turns = (e >> 8) & 3;
    if (turns == 1) {
        uv = float2(uv.y, 1 - uv.x);
        dx = float2(dx.y, -dx.x);
        dy = float2(dy.y, -dy.x);
    } else if (turns == 2) {
        uv = 1 - uv;
        dx = -dx;
        dy = -dy;
    } else if (turns == 3) {
        uv = float2(1 - uv.y, uv.x);
        dx = float2(-dx.y, dx.x);
        dy = float2(-dy.y, dy.x);
    }
    return atlas.SampleGrad(atlasSampler, float3(uv, terrain * 32 + (e & 255)), dx, dy);
}

// The lowest of the corners' layers above `previous` (noneLeft when there is none), its terrain, and the
// corners at or above it (bit k for corner k).
static const int noneLeft = 0x7FFFFFFF;

struct Layer
{
    int order;
    uint terrain;
    uint mask;
};

Layer nextLayer(int layers[4], uint terrains[4], int previous)
{
    Layer l;
    l.order = noneLeft;
    l.terrain = 0;
    [unroll] for (int k = 0; k < 4; ++k) {
        if (layers[k] > previous && layers[k] < l.order) {
            l.order = layers[k];
            l.terrain = terrains[k];
        }
    }
    l.mask = 0;
    [unroll] for (int k = 0; k < 4; ++k) {
        if (layers[k] >= l.order)
            l.mask |= 1u << k;
    }
    return l;
}

struct LayerSample
{
    int order;
    float4 colour; // alpha: the tile's cover
    float3 detail;
};

// A layer's tile (the whole cell's for the lowest layer) and its detail texture at the point.
LayerSample layerSample(Layer l, bool whole, int2 cell, float2 uv, float2 dx, float2 dy, float2 p, float2 detailDx,
                        float2 detailDy)
{
    LayerSample s;
    s.order = l.order;
    s.colour = tile(l.terrain, whole ? 15 : l.mask, cell, uv, dx, dy);
    s.detail = details.SampleGrad(detailSampler, float3(3 * p, l.terrain), detailDx, detailDy).rgb;
    return s;
}

// Blends the corners' layers above `previous` over colour and detail, lowest first, at most two of them.
void blendLayersAbove(int layers[4], uint terrains[4], int previous, int2 cell, float2 uv, float2 dx, float2 dy,
                      float2 p, float2 detailDx, float2 detailDy, inout float3 colour, inout float3 detail)
{
    [loop] for (int step = 0; step < 2; ++step) {
        Layer l = nextLayer(layers, terrains, previous);
        if (l.order == noneLeft)
            break;
        LayerSample s = layerSample(l, false, cell, uv, dx, dy, p, detailDx, detailDy);
        colour = lerp(colour, s.colour.rgb, s.colour.a);
        detail = lerp(detail, s.detail, s.colour.a);
        previous = l.order;
    }
}

// The cell of plot corners a point lies in: the plots at its corners and the point's place in it.
struct Cell
{
    int2 cell;
    float2 f;      // 0 to 1 across the cell
    uint4 plot[4]; // top left, top right, bottom right, bottom left; mask bit k stands for corner k
};

Cell cellAt(float2 p)
{
    Cell c;
    float2 q = p - 0.5;
    float2 corner = floor(q);
    c.cell = int2(corner);
    c.f = q - corner;
    const int2 corners[4] = {int2(0, 1), int2(1, 1), int2(1, 0), int2(0, 0)};
    [unroll] for (int k = 0; k < 4; ++k)
        c.plot[k] = plotAt(c.cell + corners[k]);
    return c;
}

// Seen before, seen now.
float2 known(uint4 plot)
{
    return float2((plot.a & 4) != 0 ? 1 : 0, (plot.a & 8) != 0 ? 1 : 0);
}

bool neverSeen(Cell c)
{
    return known(c.plot[0]).x + known(c.plot[1]).x + known(c.plot[2]).x + known(c.plot[3]).x == 0;
}

// The share of light the fog leaves, blended across the cell from its corners.
float fogShare(Cell c)
{
    float2 w = smoothstep(0, 1, c.f);
    float2 k = lerp(lerp(known(c.plot[3]), known(c.plot[2]), w.x), lerp(known(c.plot[0]), known(c.plot[1]), w.x),
                    w.y);
    return k.x * lerp(0.55, 1, k.y);
}

// The colour at plot point p of cell c, whose change to the next pixel (or texel) is dpdx and dpdy.
float3 groundColour(Cell c, float2 p, float2 dpdx, float2 dpdy)
{
    float2 uv = float2(c.f.x, 1 - c.f.y); // tiles have north up
    float2 dx = float2(dpdx.x, -dpdx.y);
    float2 dy = float2(dpdy.x, -dpdy.y);
    float2 detailDx = 3 * dpdx, detailDy = 3 * dpdy;
    float2 decalDx = 2 * dpdx, decalDy = 2 * dpdy;
    float2 ragged = raggedScale * p;
    float2 raggedDx = raggedScale * dpdx, raggedDy = raggedScale * dpdy;

    uint terrain[4];
    uint overlay[4];
    uint decal[4];
    int layer[4];
    int overlayLayer[4];
    [unroll] for (int k = 0; k < 4; ++k) {
        uint4 plot = c.plot[k];
        terrain[k] = plot.r;
        overlay[k] = plot.g;
        decal[k] = plot.a >> 8;
        layer[k] = (int)word(plot.r);
        overlayLayer[k] = plot.g == 0xFFFF ? noLayer : (int)word(plot.g);
    }

    LayerSample first = layerSample(nextLayer(layer, terrain, noLayer), true, c.cell, uv, dx, dy, p, detailDx, detailDy);
    float3 colour = first.colour.rgb;
    float3 detail = first.detail;
    // The second layer is read by every pixel, without a loop: the CPU driver keeps a loop's state in memory
    // for a whole block of pixels, which costs more than a second read that most cells need anyway. A
    // missing second layer is read and weighs nothing.
    Layer second = nextLayer(layer, terrain, first.order);
    LayerSample next = layerSample(second, false, c.cell, uv, dx, dy, p, detailDx, detailDy);
    float a = second.order != noneLeft ? next.colour.a : 0;
    colour = lerp(colour, next.colour.rgb, a);
    detail = lerp(detail, next.detail, a);
    // A third and fourth, then hills and peaks over them.
    blendLayersAbove(layer, terrain, second.order != noneLeft ? second.order : first.order, c.cell, uv, dx, dy, p,
                     detailDx, detailDy, colour, detail);
    blendLayersAbove(overlayLayer, overlay, noLayer, c.cell, uv, dx, dy, p, detailDx, detailDy, colour, detail);

    // Detail textures are grey around one half and fade to grey in their small mips.
    colour *= 2 * detail;

    float2 w = smoothstep(0, 1, c.f);
    uint d = max(max(decal[0], decal[1]), max(decal[2], decal[3]));
    if (d > 0) {
        float has[4];
        [unroll] for (int k = 0; k < 4; ++k)
            has[k] = decal[k] == d ? 1 : 0;
        float amount = lerp(lerp(has[3], has[2], w.x), lerp(has[0], has[1], w.x), w.y);
        float4 tex = decals.SampleGrad(decalSampler, float3(2 * p, d - 1), decalDx, decalDy);
        // The ragged edge (and the open water inside a wide field of ice) from two samples at unrelated
        // scales, the second with its axes swapped, so the pattern does not repeat every few plots along
        // the polar rows. Along an axis that wraps the second scale is the nearest that repeats across it.
        float2 k = float2(wrapY != 0 ? max(1.0, round(0.23 * mapSize.y)) / mapSize.y : 0.23,
                          wrapX != 0 ? max(1.0, round(0.23 * mapSize.x)) / mapSize.x : 0.23);
        float2 ragged2 = k * p.yx + 0.41;
        float edge = 0.5 * (decals.SampleGrad(decalSampler, float3(ragged, d - 1), raggedDx, raggedDy).a +
                            decals.SampleGrad(decalSampler, float3(ragged2, d - 1), k * dpdx.yx, k * dpdy.yx).a);
        colour = lerp(colour, tex.rgb, 0.9 * smoothstep(0.35, 0.75, amount * (0.55 + 0.6 * edge)));
    }

    return colour;
}

float4 PSTerrain(VSOutput input) : SV_Target
{
    float2 p = input.world.xy / plotSize;
    Cell c = cellAt(p);
    // Land never seen at any corner is black under the fog whatever lies there: none of the work below.
    if (showFog != 0 && neverSeen(c))
        return float4(0, 0, 0, 1);
    float3 colour = groundColour(c, p, ddx(p), ddy(p));
    return float4(shadeGround(colour, fogShare(c), input, p), 1);
}

struct BakeOutput
{
    float4 clip : SV_Position;
    float2 p : TEXCOORD0;
};

// Two triangles over `bakeRect`, placed on a target that spans the whole map: row 0 is y = 0.
BakeOutput VSBake(uint id : SV_VertexID)
{
    const float2 corners[6] = {float2(0, 0), float2(1, 0), float2(1, 1), float2(0, 0), float2(1, 1), float2(0, 1)};
    BakeOutput output;
    output.p = lerp(bakeRect.xy, bakeRect.zw, corners[id]);
    output.clip = float4(2 * output.p.x / mapSize.x - 1, 1 - 2 * output.p.y / mapSize.y, 0, 1);
    return output;
}

// The cached ground: colour, and the fog's share of light in alpha.
float4 PSBake(BakeOutput input) : SV_Target
{
    Cell c = cellAt(input.p);
    return float4(groundColour(c, input.p, ddx(input.p), ddy(input.p)), fogShare(c));
}
