// All 2D drawing: panels, images, text from the glyph atlas, the HUD. Positions are pixels from the top left.
cbuffer Overlay : register(b1, UNIFORMS)
{
    float2 invSize;
    float coverage;
    float pad;
};

Texture2D picture : register(t0, space2);
SamplerState linearClamp : register(s0, space2);

struct VSInput
{
    float2 pos : TEXCOORD0;
    float2 uv : TEXCOORD1;
    float4 color : TEXCOORD2;
};

struct VSOutput
{
    float4 clip : SV_Position;
    float2 uv : TEXCOORD0;
    float4 color : TEXCOORD1;
};

VSOutput VSOverlay(VSInput input)
{
    VSOutput output;
    output.clip = float4(input.pos.x * invSize.x * 2 - 1, 1 - input.pos.y * invSize.y * 2, 0, 1);
    output.uv = input.uv;
    output.color = input.color;
    return output;
}

float4 PSOverlay(VSOutput input) : SV_Target
{
    float4 t = picture.Sample(linearClamp, input.uv);
    // The glyph atlas holds coverage in its red channel.
    return coverage > 0.5 ? input.color * t.r : input.color * t;
}
