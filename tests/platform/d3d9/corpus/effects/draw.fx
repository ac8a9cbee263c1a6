// Drawing checks: a solid colour, a sampled texture, and a colour chosen by a bound argument.
float4x4 mWVP : WORLDVIEWPROJECTION;
float4 cColor = {1, 0, 0, 1};
bool bInvert = false;
texture tex;
sampler2D samp = sampler_state { Texture = <tex>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };

VS_OUT VS(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VS_OUT o;
    o.pos = mul(pos, mWVP);
    o.uv = uv;
    return o;
}

float4 PSColor() : COLOR { return bInvert ? float4(1, 1, 1, 1) - cColor : cColor; }
float4 PSTex(float2 uv : TEXCOORD0) : COLOR { return tex2D(samp, uv); }
float4 PSConst(uniform float3 rgb) : COLOR { return float4(rgb, 1); }

technique Draw
{
    pass Solid { ZEnable = false; CullMode = None; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PSColor(); }
    pass Textured { ZEnable = false; CullMode = None; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PSTex(); }
    pass Blue { ZEnable = false; CullMode = None; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PSConst(float3(0, 0, 1)); }
}
