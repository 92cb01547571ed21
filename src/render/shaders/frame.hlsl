// The per-frame block that every shader reads from uniform slot 0, and the bend of the globe view.
cbuffer Frame : register(b0, UNIFORMS)
{
    float4x4 viewProj;
    float3 lightDir;
    float pad0;
    float3 lightColor;
    float pad1;
    float3 ambientLight;
    float pad2;
    float3 eyePos;
    float pad3;
    float4 groundGrid;
    float4 fogGrid;
    float4 globe;
};

// The map wrapped round a sphere of radius globe.z that touches the plane under the point looked at;
// heights stay heights above the sphere, and points beyond the far pole stay there.
float3 globeBend(float3 p)
{
    if (globe.z <= 0)
        return p;
    float2 d = p.xy - globe.xy;
    if (globe.w > 0)
        d.x -= globe.w * round(d.x / globe.w);
    float len = length(d);
    float a = min(len / globe.z, 3.14159);
    float2 dir = len > 1e-4 ? d / len : float2(0, 0);
    float h = globe.z + p.z;
    return float3(globe.xy + dir * h * sin(a), h * cos(a) - globe.z);
}
