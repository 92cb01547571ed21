// What every terrain shader shares: the `Terrain` block, the plots texture and its wrapping, the vertex
// shader, and the shading of the ground's colour by light, water, borders, the plot grid and the fog of war.
// The terrain's pipelines and uniforms belong to the map view.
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
    float4 bakeRect;       // the plots a bake draws: x0, y0, x1, y1
    float cacheDensity;    // texels a plot of the cached ground's first level
    uint cacheRegionPlots; // plots a side of a region of the cached ground
    uint2 cachePad;
    float4 playerColors[256];
};

Texture2D<uint4> plots : register(t0, space2);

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

// The ground's colour (lit, under water, bordered, gridded) and the fog's share of light (1 seen, 0.55 seen
// before, 0 never seen) made the pixel's colour.
float3 shadeGround(float3 colour, float fog, VSOutput input, float2 p)
{
    colour *= 1.25 * ambientLight + 0.7 * lightColor * saturate(dot(normalize(input.nrm), -lightDir));

    float depth = saturate((waterZ - input.world.z) / (0.04 * plotSize));
    if (depth > 0) {
        float3 v = normalize(eyePos - (input.world + worldOffset));
        float glint = pow(saturate(dot(reflect(lightDir, float3(0, 0, 1)), v)), 160);
        colour = lerp(colour, float3(0.08, 0.20, 0.28), 0.35 * depth) + 0.18 * glint * depth;
    }

    float2 gridWidth = max(fwidth(p), 1e-5);
    float2 plotCorner = floor(p);
    int2 plotCell = int2(plotCorner);
    float2 g = p - plotCorner;
    bool onMap = !beyondEdge(plotCell);
    if (showBorders != 0 && onMap) {
        uint ownerWord = plotAt(plotCell).b;
        uint owner = ownerWord & 0xFFF;
        if (owner != 0) {
            float3 oc = playerColors[min(owner - 1, 255u)].rgb;
            // Distance to the nearest side facing other land, in plots and in pixels: the line keeps at
            // least a pixel and a half from far away, where a fixed share of a plot is less than a pixel.
            float2 inward = min(g, 1 - g);
            uint sides = ownerWord >> 12; // west, east, south, north facing another owner
            float2 side = float2((sides & (g.x < 0.5 ? 1u : 2u)) != 0 ? inward.x : 1,
                                 (sides & (g.y < 0.5 ? 4u : 8u)) != 0 ? inward.y : 1);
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

    if (showFog != 0)
        colour *= fog;
    return colour;
}
