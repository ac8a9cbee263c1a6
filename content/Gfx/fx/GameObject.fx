// Map objects drawn by instancing: every copy placed by its world-matrix columns (a per-instance
// stream with hardware instancing, constant arrays indexed by the copy number with shader
// instancing), coloured by its material, lit by two point lights over an ambient term, with the
// model's diffuse, specular and normal maps where the technique names them. Pass 1 draws a
// material unlit (the glowing parts).
float4x4 ViewProj;
float4x4 ViewInverse;
float4 EyePos = float4(0.0, 0.0, -1.0, 1.0);
float4 vInstanceMatrixCol1[21];
float4 vInstanceMatrixCol2[21];
float4 vInstanceMatrixCol3[21];
float fInstanceAlpha[21];

float4 fMaterialColor = float4(1.0, 1.0, 1.0, 1.0);
bool bUseDiffuseTex = true;
float4 LightAmbient = float4(0.25, 0.25, 0.25, 1.0);
float4 LightDiffuse = float4(1.0, 1.0, 1.0, 1.0);
float4 LightPos0 = float4(0.0, -1.0, 0.0, 1.0);
float4 LightPos1 = float4(1.0, -1.0, 1.0, 1.0);
float4 LightDiffuse0 = float4(1.0, 1.0, 1.0, 1.0);
float4 LightDiffuse1 = float4(1.0, 1.0, 1.0, 1.0);
float LightIntensity = 1.0;
float SpecularExponent = 155.0;
float2 vTexScale = float2(1.0, 1.0);
float2 vTexOffset = float2(0.0, 0.0);
bool bTexFlipped = false;

texture texDiffuse;
texture texSpecular;
texture texNormal;
texture texClamped;

sampler2D sampDiffuse = sampler_state
{
    Texture = <texDiffuse>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
};
sampler2D sampSpecular = sampler_state
{
    Texture = <texSpecular>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
};
sampler2D sampNormal = sampler_state
{
    Texture = <texNormal>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
};

struct PLACED
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 tangent : TEXCOORD3;
    float3 binormal : TEXCOORD4;
    float alpha : TEXCOORD5;
};

float3 Turn(float3 v, float4 c1, float4 c2, float4 c3)
{
    return float3(dot(v, c1.xyz), dot(v, c2.xyz), dot(v, c3.xyz));
}

PLACED Place(float3 pos, float3 normal, float2 uv, float3 tangent, float3 binormal, float4 c1, float4 c2, float4 c3,
             float alpha)
{
    PLACED o;
    float4 p = float4(pos, 1.0);
    float3 world = float3(dot(p, c1), dot(p, c2), dot(p, c3));
    o.pos = mul(float4(world, 1.0), ViewProj);
    o.uv = uv;
    o.world = world;
    o.normal = Turn(normal, c1, c2, c3);
    o.tangent = Turn(tangent, c1, c2, c3);
    o.binormal = Turn(binormal, c1, c2, c3);
    o.alpha = alpha;
    return o;
}

PLACED HardwareVS(float3 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float3 tangent : TANGENT,
                  float3 binormal : BINORMAL, float4 c1 : TEXCOORD1, float4 c2 : TEXCOORD2, float4 c3 : TEXCOORD3,
                  float alpha : TEXCOORD7)
{
    return Place(pos, normal, uv, tangent, binormal, c1, c2, c3, alpha);
}

PLACED ShaderVS(float3 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float3 tangent : TANGENT,
                float3 binormal : BINORMAL, float copy : TEXCOORD1)
{
    const int k = (int)(copy + 0.5);
    return Place(pos, normal, uv, tangent, binormal, vInstanceMatrixCol1[k], vInstanceMatrixCol2[k],
                 vInstanceMatrixCol3[k], fInstanceAlpha[k]);
}

float3 Unit(float3 v)
{
    float len = length(v);
    return len > 0.00001 ? v / len : float3(0.0, 0.0, 0.0);
}

float4 MaterialColour(float2 uv, uniform bool diffuse)
{
    float4 colour = fMaterialColor;
    if (diffuse && bUseDiffuseTex) colour *= tex2D(sampDiffuse, uv);
    return colour;
}

float4 LitPS(PLACED i, uniform bool diffuse, uniform bool specular, uniform bool normalMap) : COLOR
{
    float4 colour = MaterialColour(i.uv, diffuse);
    float3 n = Unit(i.normal);
    if (normalMap) {
        float3 bump = tex2D(sampNormal, i.uv).xyz * 2.0 - 1.0;
        n = Unit(Unit(i.tangent) * bump.x + Unit(i.binormal) * bump.y + n * bump.z);
    }
    float3 l0 = Unit(LightPos0.xyz - i.world);
    float3 l1 = Unit(LightPos1.xyz - i.world);
    float3 light = LightAmbient.rgb +
                   LightIntensity * (LightDiffuse0.rgb * saturate(dot(n, l0)) + LightDiffuse1.rgb * saturate(dot(n, l1)));
    float3 rgb = colour.rgb * saturate(light) * LightDiffuse.rgb;
    if (specular) {
        float3 v = Unit(EyePos.xyz - i.world);
        float3 h = Unit(l0 + v);
        rgb += tex2D(sampSpecular, i.uv).rgb * pow(saturate(dot(n, h)), SpecularExponent) * LightIntensity;
    }
    return float4(saturate(rgb), colour.a * i.alpha);
}

float4 UnlitPS(PLACED i, uniform bool diffuse) : COLOR
{
    float4 colour = MaterialColour(i.uv, diffuse);
    return float4(colour.rgb, colour.a * i.alpha);
}

#define GAME_OBJECT_TECHNIQUE(name, vs, version, diffuse, specular, normalMap) \
    technique name \
    { \
        pass P0 { CullMode = None; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = true; \
                  SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; \
                  VertexShader = compile vs_##version vs(); \
                  PixelShader = compile ps_##version LitPS(diffuse, specular, normalMap); } \
        pass P1 { CullMode = None; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = true; \
                  SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version UnlitPS(diffuse); } \
    }

#define GAME_OBJECT_TECHNIQUES(prefix, vs, version) \
    GAME_OBJECT_TECHNIQUE(prefix##20, vs, version, false, false, false) \
    GAME_OBJECT_TECHNIQUE(prefix##_Diffuse20, vs, version, true, false, false) \
    GAME_OBJECT_TECHNIQUE(prefix##_Specular20, vs, version, false, true, false) \
    GAME_OBJECT_TECHNIQUE(prefix##_Normal20, vs, version, false, false, true) \
    GAME_OBJECT_TECHNIQUE(prefix##_DiffuseSpecular20, vs, version, true, true, false) \
    GAME_OBJECT_TECHNIQUE(prefix##_DiffuseNormal20, vs, version, true, false, true) \
    GAME_OBJECT_TECHNIQUE(prefix##_SpecularNormal20, vs, version, false, true, true) \
    GAME_OBJECT_TECHNIQUE(prefix##_DiffuseSpecularNormal20, vs, version, true, true, true)

GAME_OBJECT_TECHNIQUES(HWBatching, HardwareVS, 3_0)
GAME_OBJECT_TECHNIQUES(SHBatching, ShaderVS, 2_0)
