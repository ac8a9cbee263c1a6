// An array of samplers with a sampler_state per element, next to a sampler at a fixed register.
texture TexA;
texture TexB;
texture TexC;
sampler2D Fixed : register(s1) = sampler_state { Texture = <TexC>; MinFilter = Point; MagFilter = Point; };
sampler2D Layers[2] = {
    sampler_state { Texture = <TexA>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; },
    sampler_state { Texture = (TexB); MinFilter = Point; MagFilter = Point; AddressU = Mirror; }
};

float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(Layers[0], uv) * 0.5 + tex2D(Layers[1], uv) + tex2D(Fixed, uv);
}

technique Main { pass P0 { PixelShader = compile ps_2_0 PS(); } }
