// Particles: one quad per particle, drawn as a four-vertex fan whose corners are placed from
// their texture coordinates. Billboards face the camera and turn in the screen plane, "Test"
// quads turn about three axes, directional quads stretch from the particle back along its path.
float4x4 mWorldViewProjection;
float4x4 mParticleRotation;
float4x4 mBillboard;
float4 particleColor = float4(1.0, 1.0, 1.0, 1.0);
float fAlpha = 1.0;
float2 vScale = float2(1.0, 1.0);
float3 vParticlePosition;
float3 vLengthDisplacement;
float3 vWidthDisplacement;
texture ParticleTexture;

sampler2D sParticle = sampler_state
{
    Texture = <ParticleTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};

struct PARTICLE_VERTEX
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct PARTICLE_OUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};

// The corner in the quad's own plane, sized: u runs left to right, v top to bottom.
float3 Corner(float2 uv)
{
    return float3((uv.x - 0.5) * vScale.x, (0.5 - uv.y) * vScale.y, 0.0);
}

PARTICLE_OUT Place(float3 world, float2 uv)
{
    PARTICLE_OUT o;
    o.pos = mul(float4(world, 1.0), mWorldViewProjection);
    o.uv = uv;
    return o;
}

PARTICLE_OUT BillboardVS(PARTICLE_VERTEX v)
{
    float3 turned = mul(float4(Corner(v.uv), 0.0), mParticleRotation).xyz;
    float3 offset = mul(float4(turned, 0.0), mBillboard).xyz;
    return Place(vParticlePosition + offset, v.uv);
}

PARTICLE_OUT FreeRotatingVS(PARTICLE_VERTEX v)
{
    float3 offset = mul(float4(Corner(v.uv), 0.0), mParticleRotation).xyz;
    return Place(vParticlePosition + offset, v.uv);
}

PARTICLE_OUT DirectionalVS(PARTICLE_VERTEX v)
{
    float3 world = vParticlePosition - vLengthDisplacement * v.uv.x + vWidthDisplacement * (1.0 - 2.0 * v.uv.y);
    return Place(world, v.uv);
}

float4 PlainPS(float2 uv : TEXCOORD0) : COLOR
{
    return float4(particleColor.rgb, particleColor.a * fAlpha);
}

float4 TexturedPS(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(sParticle, uv) * particleColor;
    return float4(c.rgb, c.a * fAlpha);
}

technique DrawParticle_Billboard
{
    pass P0
    {
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 BillboardVS();
        PixelShader = compile ps_2_0 PlainPS();
    }
}

technique DrawParticle_Billboard_Textured
{
    pass P0
    {
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 BillboardVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

technique DrawParticle_Test
{
    pass P0
    {
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 FreeRotatingVS();
        PixelShader = compile ps_2_0 PlainPS();
    }
}

technique DrawParticle_Test_Textured
{
    pass P0
    {
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 FreeRotatingVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

technique DrawParticle_Directional
{
    pass P0
    {
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 DirectionalVS();
        PixelShader = compile ps_2_0 PlainPS();
    }
}

technique DrawParticle_Directional_Textured
{
    pass P0
    {
        CullMode = None; ZWriteEnable = false;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        VertexShader = compile vs_2_0 DirectionalVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}
