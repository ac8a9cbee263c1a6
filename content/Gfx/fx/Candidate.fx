// Candidate parts drawn by instancing (copies placed as in GameObject.fx): pass 0 a material's
// colour, or its picture, lit by two point lights over the ambient term; pass 1 the see-through
// material (glasses), blended; pass 2 a face picture (eye or mouth) laid on its patch of the head,
// clamped to the patch, scaled about its centre, moved by the offset and mirrored when flipped.
float4x4 ViewProj;
float4x4 ViewInverse;
float4 vInstanceMatrixCol1[21];
float4 vInstanceMatrixCol2[21];
float4 vInstanceMatrixCol3[21];
float fInstanceAlpha[21];

float4 fMaterialColor = float4(1.0, 1.0, 1.0, 1.0);
bool bUseDiffuseTex = false;
float4 LightAmbient = float4(0.45, 0.45, 0.45, 1.0);
float4 LightDiffuse = float4(1.0, 1.0, 1.0, 1.0);
float4 LightPos0 = float4(0.0, -1.0, 0.0, 1.0);
float4 LightPos1 = float4(1.0, -1.0, 1.0, 1.0);
float4 LightDiffuse0 = float4(1.0, 1.0, 1.0, 1.0);
float4 LightDiffuse1 = float4(1.0, 1.0, 1.0, 1.0);
float4 vTexScale = float4(1.0, 1.0, 1.0, 1.0);
float4 vTexScaleMod = float4(0.0, 1.0, 0.0, 1.0);
float4 vTexOffset = float4(0.0, 0.0, 0.0, 0.0);
bool bTexFlipped = false;
// The least light a surface gets (the campaign map's figures are seen from far and need more).
float fAmbientFloor = 0.0;

texture texDiffuse;
texture texSpecular;
texture texNormal;
texture texClamped;

sampler2D sampDiffuse = sampler_state
{
    Texture = <texDiffuse>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
};
sampler2D sampClamped = sampler_state
{
    Texture = <texClamped>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

struct PLACED
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float alpha : TEXCOORD3;
};

PLACED Place(float3 pos, float3 normal, float2 uv, float4 c1, float4 c2, float4 c3, float alpha)
{
    PLACED o;
    float4 p = float4(pos, 1.0);
    float3 world = float3(dot(p, c1), dot(p, c2), dot(p, c3));
    o.pos = mul(float4(world, 1.0), ViewProj);
    o.uv = uv;
    o.world = world;
    o.normal = float3(dot(normal, c1.xyz), dot(normal, c2.xyz), dot(normal, c3.xyz));
    o.alpha = alpha;
    return o;
}

PLACED HardwareVS(float3 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float4 c1 : TEXCOORD1,
                  float4 c2 : TEXCOORD2, float4 c3 : TEXCOORD3, float alpha : TEXCOORD7)
{
    return Place(pos, normal, uv, c1, c2, c3, alpha);
}

PLACED ShaderVS(float3 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float copy : TEXCOORD1)
{
    const int k = (int)(copy + 0.5);
    return Place(pos, normal, uv, vInstanceMatrixCol1[k], vInstanceMatrixCol2[k], vInstanceMatrixCol3[k],
                 fInstanceAlpha[k]);
}

float3 Unit(float3 v)
{
    float len = length(v);
    return len > 0.00001 ? v / len : float3(0.0, 0.0, 0.0);
}

float3 Light(PLACED i)
{
    float3 n = Unit(i.normal);
    float3 l0 = Unit(LightPos0.xyz - i.world);
    float3 l1 = Unit(LightPos1.xyz - i.world);
    // Two-sided: the mirrored (flipped) parts turn their faces inside out.
    float3 light = LightAmbient.rgb + LightDiffuse0.rgb * abs(dot(n, l0)) * 0.5 +
                   LightDiffuse1.rgb * saturate(dot(n, l1)) * 0.25;
    return max(saturate(light), float3(fAmbientFloor, fAmbientFloor, fAmbientFloor));
}

float4 MaterialPS(PLACED i) : COLOR
{
    float4 colour = fMaterialColor;
    if (bUseDiffuseTex) colour *= tex2D(sampDiffuse, i.uv);
    return float4(saturate(colour.rgb * Light(i) * LightDiffuse.rgb), colour.a * i.alpha);
}

float4 TransparentPS(PLACED i) : COLOR
{
    float4 colour = fMaterialColor;
    if (bUseDiffuseTex) colour *= tex2D(sampDiffuse, i.uv);
    // A faint reflection toward the viewer: the glass shows without hiding the eyes.
    float3 toEye = Unit(ViewInverse[2].xyz);
    float rim = 1.0 - abs(dot(Unit(i.normal), toEye));
    return float4(saturate(colour.rgb * Light(i)), (0.2 + 0.4 * rim) * colour.a * i.alpha);
}

float4 DecalPS(PLACED i) : COLOR
{
    float2 scale = max(abs(vTexScale.xy), float2(0.0001, 0.0001));
    float2 uv = (i.uv - 0.5) / scale + 0.5 - vTexOffset.xy;
    if (bTexFlipped) uv.x = 1.0 - uv.x;
    // Outside the picture the patch shows nothing (the skin below it shows).
    float inside = step(0.0, uv.x) * step(uv.x, 1.0) * step(0.0, uv.y) * step(uv.y, 1.0);
    float4 colour = tex2D(sampClamped, saturate(uv));
    return float4(saturate(colour.rgb * Light(i)), colour.a * inside * i.alpha);
}

#define CANDIDATE_TECHNIQUE(name, vs, version) \
    technique name \
    { \
        pass P0 { CullMode = None; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = true; \
                  SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version MaterialPS(); } \
        pass P1 { CullMode = None; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = true; \
                  SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version TransparentPS(); } \
        pass P2 { CullMode = None; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = true; \
                  SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version DecalPS(); } \
    }

#define CANDIDATE_TECHNIQUES(prefix, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_Diffuse20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_Specular20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_Normal20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_DiffuseSpecular20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_DiffuseNormal20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_SpecularNormal20, vs, version) \
    CANDIDATE_TECHNIQUE(prefix##_DiffuseSpecularNormal20, vs, version)

CANDIDATE_TECHNIQUES(HWBatching, HardwareVS, 3_0)
CANDIDATE_TECHNIQUES(SHBatching, ShaderVS, 2_0)
