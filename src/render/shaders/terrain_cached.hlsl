// The frame's terrain over the cached ground: one filtered read of the ground's colour and fog a pixel,
// then light, water, borders, grid and fog as the other terrain shader shades them. Compiled after
// terrain.hlsl.
Texture2D groundCache : register(t1, space2);
Texture2D<float> regionFinest : register(t2, space2);
SamplerState groundSampler : register(s1, space2);

float4 PSTerrainCached(VSOutput input) : SV_Target
{
    float2 p = input.world.xy / plotSize;
    float2 uv = p / (float2)mapSize;
    float2 du = ddx(uv), dv = ddy(uv);
    // Never a level finer than the region's finest drawn one: the read's smaller footprint is widened to a
    // texel of that level (anisotropic reads pick their level by the smaller footprint).
    int2 region = clamp(int2(floor(p / cacheRegionPlots)), 0, (mapSize - 1) / (int)cacheRegionPlots);
    float finest = round(regionFinest.Load(int3(region, 0)) * 255);
    float2 texels = cacheDensity * (float2)mapSize;
    float minor = min(length(du * texels), length(dv * texels));
    float widen = finest > 0 ? max(1, exp2(finest) / max(minor, 1e-8)) : 1;
    float4 ground = groundCache.SampleGrad(groundSampler, uv, du * widen, dv * widen);
    return float4(shadeGround(ground.rgb, ground.a, input, p), 1);
}
