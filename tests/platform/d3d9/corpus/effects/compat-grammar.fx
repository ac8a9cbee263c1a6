// The wider effect grammar of Direct3D 9 as exporters and SDK-era samples write it.
#pragma warning(disable : 3205)

shared float4x4 WorldViewProj : WORLDVIEWPROJECTION;
uniform extern float4 Tint < string UIName = "Tint"; string UIWidget = "Color"; > = float4(1, 0, 0, 1);

// Annotations of every type.
float Gain <
    bool Visible = true;
    int Steps = 10;
    half Step = 0.5h;
    float UIMin = -1.0f; float UIMax = 1e1;
    float2 Range = {0, 1};
    float3 Axis = float3(0, 1, 0);
    float4x4 Basis = { 1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1 };
    int2 Grid = int2(4, 8);
    float Weights[3] = { 0.25, 0.5, 0.25 };
    string Names[2] = { "low", "high" };
    dword Flags = 0x10;
> = 1.0;

float AlphaLevel = 0.5;
bool TwoSided = true;
int NumLights = 2;

texture DiffuseMap < string ResourceName = "diffuse.dds"; >;
sampler2D DiffuseSampler = sampler_state {
    Texture = <DiffuseMap>;
    MinFilter = LINEAR; MagFilter = Linear; MipFilter = NONE;
    AddressU = CLAMP; AddressV = Wrap;
    BorderColor = 0xFF000000;
    MaxAnisotropy = 4;
    MipMapLodBias = -0.5f;
};

struct VSOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VSOut mainVS(float4 pos : POSITION, float2 uv : TEXCOORD0, uniform float scale = 1.0)
{
    VSOut o;
    o.pos = mul(pos, WorldViewProj);
    o.pos.xy *= scale;
    o.uv = uv;
    return o;
}

float4 litPS(float2 uv : TEXCOORD0, uniform int lights, uniform float3 base, uniform bool textured) : COLOR
{
    float4 c = float4(base * lights * 0.25, 1);
    if (textured)
        c *= tex2D(DiffuseSampler, uv);
    return c * Tint * Gain;
}

#ifdef D3D10
technique10 Modern
{
    pass P0 { SetVertexShader(CompileShader(vs_4_0, mainVS())); SetPixelShader(NULL); }
}
#endif

technique Main < string Script = "Pass=P0;"; >
{
    pass P0 < string Script = "Draw=geometry;"; >
    {
        ZEnable = true; ZWriteEnable = TRUE; ZFunc = LessEqual;
        AlphaBlendEnable = false; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
        AlphaTestEnable = false; AlphaRef = 0x80 + 1; AlphaFunc = Greater;
        CullMode = None; FillMode = Solid;
        ColorWriteEnable = Red | Green | Blue | Alpha;
        StencilEnable = false;
        FogEnable = false;
        MinFilter[0] = Linear; AddressU[0] = Clamp;
        VertexShader = compile vs_2_0 mainVS(1.0 * 1);
        PixelShader = compile ps_2_0 litPS(2 * 2 - 2, float3(1, 0.5, 0) + 0, true);
    }
}

technique FixedFunction
{
    pass P0
    {
        Lighting = false;
        Texture[0] = <DiffuseMap>;
        ColorOp[0] = SelectArg1; ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1; AlphaArg1[0] = Texture;
        ColorOp[1] = Disable;
        TexCoordIndex[0] = 0;
        TextureTransformFlags[0] = Disable;
        MinFilter[0] = Point; MagFilter[0] = Point;
        VertexShader = NULL; PixelShader = null;
    }
}
