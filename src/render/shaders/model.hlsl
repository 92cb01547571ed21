// Every NIF model, particle and effect batch, and the interface's 3D models and leaderheads.
cbuffer Object : register(b1, UNIFORMS)
{
    float4 matDiffuse;
    float4 matAmbient;
    float4 matEmissive;
    float4 teamColor;
    float4 world[3];
    float4 baseUv[2];
    float4 decalUv[2];
    uint flags;
    uint alphaFunc;
    float alphaRef;
    float objectPad;
};

cbuffer Bones : register(b2, space1)
{
    float4 bones[384];
};

Texture2D<float> groundHeights : register(t0, space0);
SamplerState groundSampler : register(s0, space0);

Texture2D baseMap : register(t0, space2);
Texture2D decalMap : register(t1, space2);
Texture2D<uint4> fogPlots : register(t2, space2);
Texture2D leaderEnv : register(t3, space2);
Texture2D leaderNormals : register(t4, space2);
Texture2D leaderSpecular : register(t5, space2);
Texture2D leaderEnvMask : register(t6, space2);
SamplerState baseSampler : register(s0, space2);
SamplerState decalSampler : register(s1, space2);

struct VSInput
{
    float3 pos : TEXCOORD0;
    float3 nrm : TEXCOORD1;
    float2 uv : TEXCOORD2;
    float4 col : TEXCOORD3;
    uint4 boneIdx : TEXCOORD4;
    float4 boneW : TEXCOORD5;
};

struct VSOutput
{
    float4 clip : SV_Position;
    float3 nrm : TEXCOORD0;
    float2 uv : TEXCOORD1;
    float4 col : TEXCOORD2;
    float3 world : TEXCOORD3;
};

float3 pointByRows(float4 r0, float4 r1, float4 r2, float3 p)
{
    float4 h = float4(p, 1);
    return float3(dot(r0, h), dot(r1, h), dot(r2, h));
}

float3 vectorByRows(float4 r0, float4 r1, float4 r2, float3 v)
{
    return float3(dot(r0.xyz, v), dot(r1.xyz, v), dot(r2.xyz, v));
}

float2 uvTransform(float4 rows[2], float2 uv)
{
    float3 h = float3(uv, 1);
    return float2(dot(rows[0].xyz, h), dot(rows[1].xyz, h));
}

float groundAt(float2 xy)
{
    if (groundGrid.y <= 0)
        return 0;
    if (groundGrid.w > 0)
        xy.x -= floor(xy.x / groundGrid.w) * groundGrid.w;
    return groundHeights.SampleLevel(groundSampler, (xy * groundGrid.x + 0.5) / groundGrid.yz, 0);
}

int wrapOrClamp(int q, int n, bool wrap)
{
    return wrap ? ((q % n) + n) % n : clamp(q, 0, n - 1);
}

// 1 where the plots are visible, 0.55 where revealed but not visible, black where never revealed.
float fogAt(float2 xy)
{
    if (fogGrid.x <= 0)
        return 1;
    float2 c = xy / fogGrid.x - 0.5;
    float2 cell = floor(c);
    float2 w = smoothstep(0, 1, c - cell);
    uint wrapBits = (uint)fogGrid.w;
    int2 n = int2(fogGrid.y, fogGrid.z);
    float2 k[4];
    [unroll] for (int i = 0; i < 4; ++i) {
        int2 q = int2(cell) + int2(i & 1, i >> 1);
        q.x = wrapOrClamp(q.x, n.x, (wrapBits & 1) != 0);
        q.y = wrapOrClamp(q.y, n.y, (wrapBits & 2) != 0);
        uint a = fogPlots.Load(int3(q, 0)).a;
        k[i] = float2((a & 4) != 0 ? 1 : 0, (a & 8) != 0 ? 1 : 0);
    }
    float2 v = lerp(lerp(k[0], k[1], w.x), lerp(k[2], k[3], w.x), w.y);
    return v.x * lerp(0.55, 1, v.y);
}

bool passes(uint func, float a, float ref)
{
    switch (func) {
    case 0: return true;
    case 1: return a < ref;
    case 2: return a == ref;
    case 3: return a <= ref;
    case 4: return a > ref;
    case 5: return a != ref;
    case 6: return a >= ref;
    default: return false;
    }
}

VSOutput VSMain(VSInput input)
{
    float3 p = 0;
    float3 n = 0;
    if ((flags & 128) != 0) {
        [unroll] for (int k = 0; k < 4; ++k) {
            // Indices past the palette read its last bone rather than memory beyond the block.
            uint b = min(input.boneIdx[k], 127u) * 3;
            p += input.boneW[k] * pointByRows(bones[b], bones[b + 1], bones[b + 2], input.pos);
            n += input.boneW[k] * vectorByRows(bones[b], bones[b + 1], bones[b + 2], input.nrm);
        }
    } else {
        p = pointByRows(world[0], world[1], world[2], input.pos);
        n = vectorByRows(world[0], world[1], world[2], input.nrm);
    }
    if ((flags & 256) != 0)
        p.z += groundAt(p.xy);
    p = globeBend(p);
    VSOutput output;
    output.clip = mul(float4(p, 1), viewProj);
    output.nrm = n;
    output.uv = input.uv;
    output.col = input.col;
    output.world = p;
    return output;
}

float4 leaderShading(VSOutput input, float3 n, float alpha)
{
    float2 uv = uvTransform(baseUv, input.uv);
    float3 dp1 = ddx(input.world), dp2 = ddy(input.world);
    float2 du1 = ddx(uv), du2 = ddy(uv);
    float3 t = cross(dp2, n) * du1.x + cross(n, dp1) * du2.x;
    float3 b = cross(dp2, n) * du1.y + cross(n, dp1) * du2.y;
    float scale = 1 / sqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    t *= scale;
    b *= scale;
    float3 tn = leaderNormals.Sample(baseSampler, uv).xyz * 2 - 1;
    float3 N = normalize(t * tn.x - b * tn.y + n * tn.z);

    float3 V = normalize(eyePos - input.world);
    float3 up0 = abs(V.z) < 0.95 ? float3(0, 0, 1) : float3(0, 1, 0);
    float3 right = normalize(cross(V, up0));
    float3 up = cross(right, V);

    float3 L[3] = {normalize(V - 0.6 * right + 0.7 * up), normalize(V + 0.9 * right), normalize(-V + 0.8 * up)};
    float3 C[3] = {float3(0.95, 0.92, 0.86), float3(0.30, 0.32, 0.36), float3(0.45, 0.45, 0.5)};
    float3 spec = leaderSpecular.Sample(baseSampler, uv).rgb;
    float3 diffuse = 0;
    float3 specular = 0;
    [unroll] for (int k = 0; k < 3; ++k) {
        diffuse += saturate(dot(N, L[k])) * C[k];
        specular += pow(saturate(dot(N, normalize(L[k] + V))), max(90 * spec.r, 1)) * C[k] * 0.7;
    }
    float2 sphere = float2(dot(N, right), -dot(N, up)) * 0.5 + 0.5;
    float3 env = leaderEnv.Sample(baseSampler, sphere).rgb * leaderEnvMask.Sample(baseSampler, uv).rgb;

    float4 base = (flags & 1) != 0 ? baseMap.Sample(baseSampler, uv) : float4(1, 1, 1, 1);
    if ((flags & 32) != 0) {
        float4 decal = decalMap.Sample(decalSampler, uvTransform(decalUv, input.uv));
        base.rgb = lerp(base.rgb, decal.rgb, decal.a);
    }
    float4 result = float4(spec * saturate(specular) + env + (saturate(diffuse) + 0.8 * ambientLight) * base.rgb,
                           base.a * alpha);
    if ((flags & 2) != 0 && !passes(alphaFunc, round(result.a * 255), alphaRef))
        discard;
    if ((flags & 1024) != 0)
        result.a = 1;
    return result;
}

float4 PSMain(VSOutput input, bool front : SV_IsFrontFace) : SV_Target
{
    float3 n = normalize(input.nrm);
    if (!front)
        n = -n;
    float ndl = saturate(dot(n, -lightDir));
    float3 amb = matAmbient.rgb;
    float3 dif = matDiffuse.rgb;
    float3 emi = matEmissive.rgb;
    float alpha = matDiffuse.a;
    uint vertexColors = (flags >> 2) & 3;
    if (vertexColors == 1) {
        emi = input.col.rgb;
    } else if (vertexColors == 2) {
        amb = input.col.rgb;
        dif = input.col.rgb;
        alpha *= input.col.a;
    }
    float3 lit = (flags & 16) != 0 ? emi + amb * ambientLight + dif * lightColor * ndl : emi;
    float4 c = float4(saturate(lit), alpha);
    if ((flags & 2048) != 0)
        return leaderShading(input, n, alpha);
    if ((flags & 512) != 0)
        c = input.col;
    float4 base = float4(1, 1, 1, 1);
    if ((flags & 64) != 0)
        base = teamColor;
    else if ((flags & 1) != 0)
        base = baseMap.Sample(baseSampler, uvTransform(baseUv, input.uv));
    if ((flags & 32) != 0) {
        float4 decal = decalMap.Sample(decalSampler, uvTransform(decalUv, input.uv));
        base.rgb = lerp(base.rgb, decal.rgb, decal.a);
    }
    c *= base;
    if ((flags & 2) != 0 && !passes(alphaFunc, round(c.a * 255), alphaRef))
        discard;
    c.rgb *= fogAt(input.world.xy);
    if ((flags & 1024) != 0)
        c.a = 1;
    return c;
}
