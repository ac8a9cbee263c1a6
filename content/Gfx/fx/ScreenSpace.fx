// Screen-space quads: vertices given in pixels (the 40-byte tile vertex: position, colour,
// texture coordinate) drawn straight to the viewport, with or without a texture.
float fHalfViewportWidth = 400.0;
float fHalfViewportHeight = 300.0;
texture texTexture0;
sampler2D sampTexture0 = sampler_state
{
    Texture = <texTexture0>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};

struct SCREEN_VERTEX
{
    float4 pos : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

struct SCREEN_OUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

// Pixel (0, 0) is the top left corner of the viewport.
SCREEN_OUT ScreenSpaceVS(SCREEN_VERTEX v)
{
    SCREEN_OUT o;
    o.pos = float4(v.pos.x / fHalfViewportWidth - 1.0, 1.0 - v.pos.y / fHalfViewportHeight, v.pos.z, 1.0);
    o.color = v.color;
    o.uv = v.uv;
    return o;
}

float4 ScreenSpacePS(float4 color : COLOR0) : COLOR { return color; }

float4 ScreenSpaceTexturedPS(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(sampTexture0, uv) * color;
}

technique ScreenSpaceShader
{
    pass P0
    {
        ZEnable = false; CullMode = None;
        VertexShader = compile vs_2_0 ScreenSpaceVS();
        PixelShader = compile ps_2_0 ScreenSpacePS();
    }
}

technique ScreenSpaceShaderTextured
{
    pass P0
    {
        ZEnable = false; CullMode = None;
        VertexShader = compile vs_2_0 ScreenSpaceVS();
        PixelShader = compile ps_2_0 ScreenSpaceTexturedPS();
    }
}
