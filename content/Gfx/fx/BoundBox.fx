// Wire-frame bounding boxes: lines of the 28-byte vertex (position, colour as four floats)
// transformed by the world-view-projection matrix, drawn in their vertex colour.
float4x4 matWorldViewProj : WORLDVIEWPROJECTION;

struct BOX_VERTEX
{
    float3 pos : POSITION;
    float4 color : COLOR0;
};

struct BOX_OUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
};

BOX_OUT BoundBoxVS(BOX_VERTEX v)
{
    BOX_OUT o;
    o.pos = mul(float4(v.pos, 1.0), matWorldViewProj);
    o.color = v.color;
    return o;
}

float4 BoundBoxPS(float4 color : COLOR0) : COLOR { return color; }

technique BoundBoxShader
{
    pass P0
    {
        CullMode = None;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 BoundBoxVS();
        PixelShader = compile ps_2_0 BoundBoxPS();
    }
}
