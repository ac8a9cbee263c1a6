// A pixel shader that takes its sampler (and a texture) as compile arguments, as material
// libraries of the DXSAS era share one shader between several samplers.
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
texture RedTex;
texture BlueTex;
sampler2D RedSampler = sampler_state { Texture = <RedTex>; MinFilter = Point; MagFilter = Point; MipFilter = None; };
sampler2D BlueSampler = sampler_state { Texture = (BlueTex); MinFilter = Point; MagFilter = Point; MipFilter = None; };

struct VSOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VSOut mainVS(float4 pos : POSITION, float2 uv : TEXCOORD0) { VSOut o; o.pos = mul(pos, WorldViewProj); o.uv = uv; return o; }

float4 mainPS(float2 uv : TEXCOORD0, uniform sampler2D texSampler) : COLOR { return tex2D(texSampler, uv); }
float4 scaledPS(float2 uv : TEXCOORD0, uniform sampler2D s, uniform float k) : COLOR { return tex2D(s, uv) * k; }

technique Red { pass p0 { VertexShader = compile vs_2_0 mainVS(); PixelShader = compile ps_2_0 mainPS(RedSampler); } }
technique Blue { pass p0 { VertexShader = compile vs_2_0 mainVS(); PixelShader = compile ps_2_0 scaledPS(BlueSampler, 0.5); } }
