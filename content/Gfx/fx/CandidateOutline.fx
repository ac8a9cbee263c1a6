// The outline copies of candidate parts: every copy placed as in Candidate.fx and filled with
// "fMaterialColor" (black), unlit, without writing depth, so the figure drawn after it covers
// all but a ring round its edge. The three passes match Candidate.fx's.
float4x4 ViewProj;
float4x4 ViewInverse;
float4 vInstanceMatrixCol1[21];
float4 vInstanceMatrixCol2[21];
float4 vInstanceMatrixCol3[21];
float fInstanceAlpha[21];
float4 fMaterialColor = float4(0.0, 0.0, 0.0, 1.0);
bool bUseDiffuseTex = false;

struct PLACED
{
    float4 pos : POSITION;
    float alpha : TEXCOORD0;
};

PLACED Place(float3 pos, float4 c1, float4 c2, float4 c3, float alpha)
{
    PLACED o;
    float4 p = float4(pos, 1.0);
    o.pos = mul(float4(dot(p, c1), dot(p, c2), dot(p, c3), 1.0), ViewProj);
    o.alpha = alpha;
    return o;
}

PLACED HardwareVS(float3 pos : POSITION, float4 c1 : TEXCOORD1, float4 c2 : TEXCOORD2, float4 c3 : TEXCOORD3,
                  float alpha : TEXCOORD7)
{
    return Place(pos, c1, c2, c3, alpha);
}

PLACED ShaderVS(float3 pos : POSITION, float copy : TEXCOORD1)
{
    const int k = (int)(copy + 0.5);
    return Place(pos, vInstanceMatrixCol1[k], vInstanceMatrixCol2[k], vInstanceMatrixCol3[k], fInstanceAlpha[k]);
}

float4 OutlinePS(float alpha : TEXCOORD0) : COLOR
{
    return float4(fMaterialColor.rgb, fMaterialColor.a * alpha);
}

#define OUTLINE_TECHNIQUE(name, vs, version) \
    technique name \
    { \
        pass P0 { CullMode = None; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = false; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version OutlinePS(); } \
        pass P1 { CullMode = None; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = false; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version OutlinePS(); } \
        pass P2 { CullMode = None; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = false; \
                  VertexShader = compile vs_##version vs(); PixelShader = compile ps_##version OutlinePS(); } \
    }

#define OUTLINE_TECHNIQUES(prefix, vs, version) \
    OUTLINE_TECHNIQUE(prefix##20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_Diffuse20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_Specular20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_Normal20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_DiffuseSpecular20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_DiffuseNormal20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_SpecularNormal20, vs, version) \
    OUTLINE_TECHNIQUE(prefix##_DiffuseSpecularNormal20, vs, version)

OUTLINE_TECHNIQUES(HWBatching, HardwareVS, 3_0)
OUTLINE_TECHNIQUES(SHBatching, ShaderVS, 2_0)
