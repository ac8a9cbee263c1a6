// Palette skinning as SDK-era samples write it: a static const array size, an array of shaders
// picked by the number of influences, and a compile argument per element.
static const int MAX_MATRICES = 4;
float4x3 mWorldMatrixArray[MAX_MATRICES] : WORLDMATRIXARRAY;
float4x4 mViewProj : VIEWPROJECTION;
int CurNumBones = 1;

struct VS_OUTPUT { float4 Pos : POSITION; float4 Diffuse : COLOR; };

VS_OUTPUT VShade(float4 Pos : POSITION, float2 uv : TEXCOORD0, uniform int NumBones)
{
    VS_OUTPUT o;
    float3 p = 0;
    float weight = 1.0 / NumBones;
    for (int i = 0; i < NumBones; i++)
        p += mul(Pos, mWorldMatrixArray[i]) * weight;
    o.Pos = mul(float4(p, 1), mViewProj);
    o.Diffuse = float4(NumBones == 1, NumBones == 2, 0, 1);
    return o;
}

VertexShader vsArray[2] = { compile vs_2_0 VShade(1), compile vs_2_0 VShade(2) };

technique t0 { pass p0 { CullMode = None; VertexShader = (vsArray[CurNumBones - 1]); } }
