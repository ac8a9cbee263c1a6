// Shader variables, arrays of shaders picked by a constant or by a parameter (as skinning
// effects pick the shader for the number of bones), and state expressions of parameters.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
int Choice = 0;
float AlphaLevel = 0.5;
bool TwoSided = true;

struct VSOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VSOut mainVS(float4 pos : POSITION, float2 uv : TEXCOORD0, uniform float scale = 1.0)
{
    VSOut o;
    o.pos = mul(pos, WorldViewProj);
    o.pos.xy *= scale;
    o.uv = uv;
    return o;
}
float4 colorPS(uniform float3 c) : COLOR { return float4(c, 1); }

VertexShader vsArray[2] = { compile vs_2_0 mainVS(1.0), compile vs_2_0 mainVS(0.5) };
PixelShader psSingle = compile ps_2_0 colorPS(float3(0, 1, 0));
PixelShader psArray[3] = {
    compile ps_2_0 colorPS(float3(1, 0, 0)),
    compile ps_2_0 colorPS(float3(0, 0, 1)),
    compile ps_2_0 colorPS(float3(1, 1, 1)),
};

technique Single
{
    pass P0
    {
        AlphaRef = AlphaLevel * 255;
        CullMode = (TwoSided ? None : CCW);
        VertexShader = compile vs_2_0 mainVS();
        PixelShader = (psSingle);
    }
}

technique Picked
{
    pass P0 { CullMode = None; VertexShader = (vsArray[0]); PixelShader = (psArray[Choice]); }
}

technique Scaled
{
    pass P0 { CullMode = None; VertexShader = <vsArray[1]>; PixelShader = (psArray[2 - 1]); }
}
