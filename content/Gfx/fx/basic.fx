// The map's own geometry: state slabs, borders, walls and icon quads. Unlit techniques take the
// 24-byte vertex (position, colour, texture coordinate), lit ones the 32-byte vertex (position,
// normal, texture coordinate) under three directional lights. Sampler 0's address modes are left
// to the caller (the map mirrors its terrain), so the sampler names none.
float4x4 c_mtx_world : WORLD;
float4x4 c_mtx_view_proj : VIEWPROJECTION;
texture c_tex;
float4 c_colorize = float4(1.0, 1.0, 1.0, 1.0);
float4 c_light_ambient[3];
float4 c_light_diffuse[3];
float3 c_light_dir[3];

sampler2D s_tex = sampler_state
{
    Texture = <c_tex>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
};

struct UNLIT_VERTEX
{
    float3 pos : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

struct LIT_VERTEX
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct SHADED
{
    float4 pos : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

float4 ToClip(float3 pos)
{
    return mul(mul(float4(pos, 1.0), c_mtx_world), c_mtx_view_proj);
}

SHADED UnlitVS(UNLIT_VERTEX v)
{
    SHADED o;
    o.pos = ToClip(v.pos);
    o.color = v.color * c_colorize;
    o.uv = v.uv;
    return o;
}

// Each light adds its ambient colour and its diffuse colour by how squarely the normal faces
// the light's direction.
SHADED LitVS(LIT_VERTEX v)
{
    SHADED o;
    o.pos = ToClip(v.pos);
    float3 n = mul(v.normal, (float3x3)c_mtx_world);
    float len = length(n);
    n = len > 0.00001 ? n / len : float3(0.0, 0.0, 0.0);
    float3 light = float3(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        light += c_light_ambient[i].rgb + c_light_diffuse[i].rgb * saturate(dot(n, c_light_dir[i]));
    o.color = float4(saturate(light), 1.0) * c_colorize;
    o.uv = v.uv;
    return o;
}

float4 ColourPS(float4 color : COLOR0) : COLOR { return color; }

float4 TexturedPS(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(s_tex, uv) * color;
}

// The texel tinted by the colour, laid over what lies below by the texel's alpha.
float4 DecalPS(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    float4 texel = tex2D(s_tex, uv);
    return float4(texel.rgb * color.rgb, texel.a * color.a);
}

technique Unlit
{
    pass P0
    {
        CullMode = None; AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 UnlitVS();
        PixelShader = compile ps_2_0 ColourPS();
    }
}

technique UnlitTex
{
    pass P0
    {
        CullMode = None; AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 UnlitVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

technique UnlitTexDecal
{
    pass P0
    {
        CullMode = None;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 UnlitVS();
        PixelShader = compile ps_2_0 DecalPS();
    }
}

technique Lit
{
    pass P0
    {
        CullMode = None; AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 LitVS();
        PixelShader = compile ps_2_0 ColourPS();
    }
}

technique LitTex
{
    pass P0
    {
        CullMode = None; AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 LitVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

technique LitTexDecal
{
    pass P0
    {
        CullMode = None;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 LitVS();
        PixelShader = compile ps_2_0 DecalPS();
    }
}
