// The map's ground: terrain tiles blended by layer order, hills and peaks over them, detail, decals, light,
// water, borders, the plot grid and the fog of war. Its pipeline and uniforms belong to the map view.
cbuffer Terrain : register(b1, UNIFORMS)
{
    int2 mapSize;
    int wrapX;
    int wrapY;
    float plotSize;
    uint terrainCount;
    uint showGrid;
    uint showBorders;
    float3 worldOffset;
    float waterZ;
    uint showFog;
    float2 raggedScale;
    uint terrainPad;
    float4 playerColors[256];
};

Texture2D<uint4> plots : register(t0, space2);
Texture2DArray atlas : register(t1, space2);
Texture2DArray decals : register(t2, space2);
Texture2DArray details : register(t3, space2);
ByteAddressBuffer table : register(t4, space2);
SamplerState atlasSampler : register(s1, space2);
SamplerState decalSampler : register(s2, space2);
SamplerState detailSampler : register(s3, space2);

static const int noLayer = -1000000;

struct VSInput
{
    float3 pos : TEXCOORD0;
    float3 nrm : TEXCOORD1;
};

struct VSOutput
{
    float4 clip : SV_Position;
    float3 world : TEXCOORD0;
    float3 nrm : TEXCOORD1;
};

VSOutput VSTerrain(VSInput input)
{
    VSOutput output;
    output.clip = mul(float4(globeBend(input.pos + worldOffset), 1), viewProj);
    output.world = input.pos;
    output.nrm = input.nrm;
    return output;
}

// a mod m for 0 <= a < 2^24 and m > 0, through a float quotient that is off by at most one: the CPU
// driver has no vector integer division and divides lane by lane, which once took a tenth of a frame.
int modSmall(int a, int m)
{
    int r = a - m * (int)floor((float)a / (float)m);
    return r < 0 ? r + m : (r >= m ? r - m : r);
}

// a mod m, never negative, for |a| < 2^24.
int wrapIndex(int a, int m)
{
    return a < 0 ? (m - 1) - modSmall(-1 - a, m) : modSmall(a, m);
}

// h mod m for any h and 0 < m < 256, in two steps of at most 24 bits.
uint modWord(uint h, uint m)
{
    return (uint)modSmall((modSmall((int)(h >> 16), (int)m) << 16) | (int)(h & 0xFFFF), (int)m);
}

int2 wrapPlot(int2 q)
{
    q.x = wrapX != 0 ? wrapIndex(q.x, mapSize.x) : clamp(q.x, 0, mapSize.x - 1);
    q.y = wrapY != 0 ? wrapIndex(q.y, mapSize.y) : clamp(q.y, 0, mapSize.y - 1);
    return q;
}

uint4 plotAt(int2 q)
{
    return plots.Load(int3(wrapPlot(q), 0));
}

// A cell's place for choosing its tile: taken round the map on an axis that wraps, kept as it is on one
// that does not, so the ground beyond a map edge varies as the map does.
int2 tilePlace(int2 q)
{
    q.x = wrapX != 0 ? wrapIndex(q.x, mapSize.x) : q.x;
    q.y = wrapY != 0 ? wrapIndex(q.y, mapSize.y) : q.y;
    return q;
}

// Off the map across an edge that does not wrap, where the edge's ground runs on.
bool beyondEdge(int2 q)
{
    return (wrapX == 0 && (q.x < 0 || q.x >= mapSize.x)) || (wrapY == 0 && (q.y < 0 || q.y >= mapSize.y));
}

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

float4 PSTerrain(VSOutput input) : SV_Target
{
    float2 p = input.world.xy / plotSize;
    float2 c = p - 0.5;
    float2 cellCorner = floor(c);
    int2 cell = int2(cellCorner);
    float2 f = c - cellCorner;
    float2 uv = float2(f.x, 1 - f.y); // tiles have north up
    float2 dx = ddx(c);
    float2 dy = ddy(c);
    dx.y = -dx.y;
    dy.y = -dy.y;
    float2 detailDx = ddx(3 * p), detailDy = ddy(3 * p);
    float2 decalDx = ddx(2 * p), decalDy = ddy(2 * p);
    float2 ragged = raggedScale * p;
    float2 raggedDx = ddx(ragged), raggedDy = ddy(ragged);
    float2 gridWidth = max(fwidth(p), 1e-5);

    // Corners: top left, top right, bottom right, bottom left; mask bit k stands for corner k.
    const int2 corners[4] = {int2(0, 1), int2(1, 1), int2(1, 0), int2(0, 0)};
    uint terrain[4];
    uint overlay[4];
    float2 known[4];
    uint decal[4];
    int layer[4];
    int overlayLayer[4];
    [unroll] for (int k = 0; k < 4; ++k) {
        uint4 plot = plotAt(cell + corners[k]);
        terrain[k] = plot.r;
        overlay[k] = plot.g;
        known[k] = float2((plot.a & 4) != 0 ? 1 : 0, (plot.a & 8) != 0 ? 1 : 0);
        decal[k] = plot.a >> 8;
        layer[k] = (int)word(plot.r);
        overlayLayer[k] = plot.g == 0xFFFF ? noLayer : (int)word(plot.g);
    }
    // Land never seen at any corner is black under the fog whatever lies there: none of the work below.
    if (showFog != 0 && known[0].x + known[1].x + known[2].x + known[3].x == 0)
        return float4(0, 0, 0, 1);

    float3 colour = 0;
    float3 detail = 0;
    int previous = noLayer;
    // The first two layers are read by every pixel, without a loop: the CPU driver keeps a loop's state in
    // memory for a whole block of pixels, which costs more than a second read that most cells need anyway.
    // A missing second layer is read and weighs nothing.
    [unroll] for (int step = 0; step < 2; ++step) {
        int best = 0x7FFFFFFF;
        uint t = 0;
        [unroll] for (int k = 0; k < 4; ++k) {
            if (layer[k] > previous && layer[k] < best) {
                best = layer[k];
                t = terrain[k];
            }
        }
        bool found = best != 0x7FFFFFFF;
        uint mask = 0;
        [unroll] for (int k = 0; k < 4; ++k) {
            if (layer[k] >= best)
                mask |= 1u << k;
        }
        float4 s = tile(t, step == 0 ? 15 : mask, cell, uv, dx, dy);
        float3 ds = details.SampleGrad(detailSampler, float3(3 * p, t), detailDx, detailDy).rgb;
        if (step == 0) {
            colour = s.rgb;
            detail = ds;
        } else {
            float a = found ? s.a : 0;
            colour = lerp(colour, s.rgb, a);
            detail = lerp(detail, ds, a);
        }
        if (found)
            previous = best;
    }
    [loop] for (int step = 2; step < 4; ++step) {
        int best = 0x7FFFFFFF;
        uint t = 0;
        [unroll] for (int k = 0; k < 4; ++k) {
            if (layer[k] > previous && layer[k] < best) {
                best = layer[k];
                t = terrain[k];
            }
        }
        if (best == 0x7FFFFFFF)
            break;
        uint mask = 0;
        [unroll] for (int k = 0; k < 4; ++k) {
            if (layer[k] >= best)
                mask |= 1u << k;
        }
        float4 s = tile(t, mask, cell, uv, dx, dy);
        float3 ds = details.SampleGrad(detailSampler, float3(3 * p, t), detailDx, detailDy).rgb;
        colour = lerp(colour, s.rgb, s.a);
        detail = lerp(detail, ds, s.a);
        previous = best;
    }

    // Hills and peaks.
    previous = noLayer;
    [loop] for (int hill = 0; hill < 2; ++hill) {
        int best = 0x7FFFFFFF;
        uint t = 0;
        [unroll] for (int k = 0; k < 4; ++k) {
            if (overlayLayer[k] > previous && overlayLayer[k] < best) {
                best = overlayLayer[k];
                t = overlay[k];
            }
        }
        if (best == 0x7FFFFFFF)
            break;
        uint mask = 0;
        [unroll] for (int k = 0; k < 4; ++k) {
            if (overlayLayer[k] >= best)
                mask |= 1u << k;
        }
        float4 s = tile(t, mask, cell, uv, dx, dy);
        float3 ds = details.SampleGrad(detailSampler, float3(3 * p, t), detailDx, detailDy).rgb;
        colour = lerp(colour, s.rgb, s.a);
        detail = lerp(detail, ds, s.a);
        previous = best;
    }

    // Detail textures are grey around one half and fade to grey in their small mips.
    colour *= 2 * detail;

    float2 w = smoothstep(0, 1, f);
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
                            decals.SampleGrad(decalSampler, float3(ragged2, d - 1), ddx(ragged2), ddy(ragged2)).a);
        colour = lerp(colour, tex.rgb, 0.9 * smoothstep(0.35, 0.75, amount * (0.55 + 0.6 * edge)));
    }

    colour *= 1.25 * ambientLight + 0.7 * lightColor * saturate(dot(normalize(input.nrm), -lightDir));

    float depth = saturate((waterZ - input.world.z) / (0.04 * plotSize));
    if (depth > 0) {
        float3 v = normalize(eyePos - (input.world + worldOffset));
        float glint = pow(saturate(dot(reflect(lightDir, float3(0, 0, 1)), v)), 160);
        colour = lerp(colour, float3(0.08, 0.20, 0.28), 0.35 * depth) + 0.18 * glint * depth;
    }

    float2 plotCorner = floor(p);
    int2 plotCell = int2(plotCorner);
    float2 g = p - plotCorner;
    bool onMap = !beyondEdge(plotCell);
    if (showBorders != 0 && onMap) {
        uint owner = plotAt(plotCell).b;
        if (owner != 0) {
            float3 oc = playerColors[min(owner - 1, 255u)].rgb;
            // Distance to the nearest side facing other land, in plots and in pixels: the line keeps at
            // least a pixel and a half from far away, where a fixed share of a plot is less than a pixel.
            float2 inward = min(g, 1 - g);
            float2 side = float2(plotAt(plotCell + int2(g.x < 0.5 ? -1 : 1, 0)).b != owner ? inward.x : 1,
                                 plotAt(plotCell + int2(0, g.y < 0.5 ? -1 : 1)).b != owner ? inward.y : 1);
            float2 width = max(0.025, 1.5 * gridWidth);
            float2 strokes = 1 - smoothstep(0.5 * width, width, side);
            float band = saturate(1 - min(side.x, side.y) / 0.09);
            float stroke = max(strokes.x, strokes.y);
            colour = lerp(colour, oc, max(0.95 * stroke, 0.45 * band * band));
        }
    }

    if (showGrid != 0 && onMap) {
        float2 e = min(g, 1 - g) / gridWidth;
        colour *= 1 - 0.35 * (1 - saturate(min(e.x, e.y) - 0.5));
    }

    if (showFog != 0) {
        float2 k = lerp(lerp(known[3], known[2], w.x), lerp(known[0], known[1], w.x), w.y);
        colour *= k.x * lerp(0.55, 1, k.y);
    }
    return float4(colour, 1);
}
