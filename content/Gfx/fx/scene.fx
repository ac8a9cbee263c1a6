// Scene graphics of the candidate scenes (backdrops, props, figures): skinned or plain meshes lit
// by the node's directional light and ambient colour and by the scene's two point lights, with
// optional diffuse, specular and normal maps. Pass 0 draws lit, opaque materials; pass 1 draws the
// pictures a scene puts on its props (logos, flags, issue images) blended by their alpha.
float4x4 World;
float4x4 View;
float4x4 WorldViewProj;
float4x4 ViewInverse;
float4 LightDir = {0, -1, 0, 1};
float4 LightDiffuse = {0.5, 0.5, 0.5, 1};
float4 LightAmbient = {0.25, 0.25, 0.25, 1};
float4 LightPos0;
float4 LightPos1;
float4 LightDiffuse0;
float4 LightDiffuse1;
int CurrentBoneCount = 0;          // influences per vertex - 1
float4x3 matPalette[64];
float fNearPlane;
float fFarPlane;
float4 EyePos;

texture texDiffuse;
texture texNormal;
texture texSpecular;
sampler2D sampDiffuse = sampler_state
{
    Texture = <texDiffuse>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};
sampler2D sampNormal = sampler_state
{
    Texture = <texNormal>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};
sampler2D sampSpecular = sampler_state
{
    Texture = <texSpecular>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct VS_OUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 tangent : TEXCOORD3;
    float3 binormal : TEXCOORD4;
};

// Model space to world space for the vectors the lighting needs.
VS_OUT Finish(float3 p, float3 n, float3 t, float3 b, float2 uv)
{
    VS_OUT o;
    o.pos = mul(float4(p, 1), WorldViewProj);
    o.worldPos = mul(float4(p, 1), World).xyz;
    o.normal = mul(n, (float3x3)World);
    o.tangent = mul(t, (float3x3)World);
    o.binormal = mul(b, (float3x3)World);
    o.uv = uv;
    return o;
}

VS_OUT SkinnedVS(float4 pos : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
                 float3 normal : NORMAL, float2 uv : TEXCOORD0, float3 tangent : TANGENT, float3 binormal : BINORMAL)
{
    // The last influence takes what the stored weights leave.
    const int n = CurrentBoneCount;
    float4 w;
    w.x = n == 0 ? 1 : weights.x;
    w.y = n == 1 ? 1 - weights.x : (n > 1 ? weights.y : 0);
    w.z = n == 2 ? 1 - weights.x - weights.y : (n > 2 ? weights.z : 0);
    w.w = n == 3 ? 1 - weights.x - weights.y - weights.z : 0;
    float4x3 m = matPalette[(int)indices.x] * w.x + matPalette[(int)indices.y] * w.y +
                 matPalette[(int)indices.z] * w.z + matPalette[(int)indices.w] * w.w;
    return Finish(mul(pos, m), mul(normal, (float3x3)m), mul(tangent, (float3x3)m), mul(binormal, (float3x3)m), uv);
}

VS_OUT PlainVS(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float3 tangent : TANGENT,
               float3 binormal : BINORMAL)
{
    return Finish(pos.xyz, normal, tangent, binormal, uv);
}

// One light's share: diffuse by the angle, and a highlight where the specular map allows one.
float3 Light(float3 n, float3 toLight, float3 toEye, float3 colour, float shine)
{
    const float lambert = saturate(dot(n, toLight));
    const float3 halfway = normalize(toLight + toEye);
    const float highlight = lambert > 0 ? pow(saturate(dot(n, halfway)), 24) : 0;
    return colour * (lambert + shine * highlight);
}

float4 ScenePS(VS_OUT i, uniform bool diffuse, uniform bool specular, uniform bool normalMap,
               uniform bool picture) : COLOR
{
    float3 n = normalize(i.normal);
    if (normalMap) {
        const float3 bump = tex2D(sampNormal, i.uv).xyz * 2 - 1;
        n = normalize(bump.x * normalize(i.tangent) + bump.y * normalize(i.binormal) + bump.z * n);
    }
    const float4 base = diffuse ? tex2D(sampDiffuse, i.uv) : float4(1, 1, 1, 1);
    const float shine = specular ? tex2D(sampSpecular, i.uv).r : 0;
    const float3 eye = ViewInverse[3].xyz;
    const float3 toEye = normalize(eye - i.worldPos);
    float3 light = LightAmbient.rgb;
    // The candidate scenes light their graphics by the two lamps alone (a zero direction).
    if (dot(LightDir.xyz, LightDir.xyz) > 1e-8)
        light += Light(n, normalize(-LightDir.xyz), toEye, LightDiffuse.rgb, shine);
    light += Light(n, normalize(LightPos0.xyz - i.worldPos), toEye, LightDiffuse0.rgb, shine);
    light += Light(n, normalize(LightPos1.xyz - i.worldPos), toEye, LightDiffuse1.rgb, shine);
    // A picture stays readable: lit at least by half its own brightness.
    if (picture) light = max(light, 0.5);
    return float4(base.rgb * light, picture ? base.a : 1);
}

#define SCENE_TECHNIQUE(name, vs, diffuse, specular, normalMap) \
    technique name \
    { \
        pass P0 \
        { \
            CullMode = CCW; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = false; \
            VertexShader = compile vs_2_0 vs(); \
            PixelShader = compile ps_2_0 ScenePS(diffuse, specular, normalMap, false); \
        } \
        pass P1 \
        { \
            CullMode = CCW; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = true; \
            SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; \
            VertexShader = compile vs_2_0 vs(); \
            PixelShader = compile ps_2_0 ScenePS(diffuse, specular, normalMap, true); \
        } \
    }

SCENE_TECHNIQUE(NonSkinning20, PlainVS, false, false, false)
SCENE_TECHNIQUE(NonSkinningNormal20, PlainVS, false, false, true)
SCENE_TECHNIQUE(NonSkinningSpecular20, PlainVS, false, true, false)
SCENE_TECHNIQUE(NonSkinningSpecularAndNormal20, PlainVS, false, true, true)
SCENE_TECHNIQUE(NonSkinningDiffuse20, PlainVS, true, false, false)
SCENE_TECHNIQUE(NonSkinningDiffuseAndNormal20, PlainVS, true, false, true)
SCENE_TECHNIQUE(NonSkinningDiffuseAndSpecular20, PlainVS, true, true, false)
SCENE_TECHNIQUE(NonSkinningDiffuseAndSpecularAndNormal20, PlainVS, true, true, true)
SCENE_TECHNIQUE(Skinning20, SkinnedVS, false, false, false)
SCENE_TECHNIQUE(SkinningNormal20, SkinnedVS, false, false, true)
SCENE_TECHNIQUE(SkinningSpecular20, SkinnedVS, false, true, false)
SCENE_TECHNIQUE(SkinningSpecularAndNormal20, SkinnedVS, false, true, true)
SCENE_TECHNIQUE(SkinningDiffuse20, SkinnedVS, true, false, false)
SCENE_TECHNIQUE(SkinningDiffuseAndNormal20, SkinnedVS, true, false, true)
SCENE_TECHNIQUE(SkinningDiffuseAndSpecular20, SkinnedVS, true, true, false)
SCENE_TECHNIQUE(SkinningDiffuseAndSpecularAndNormal20, SkinnedVS, true, true, true)
