// The campaign map's glow while a popup shows: the map's plain silhouette is drawn into a
// target of its own, blurred across and then down, and the blur that falls outside the
// silhouette lights a halo around the map over the scene. "ActiveTechnique" chooses the pass
// set: 0 the plain scene, 1 the first frame of a popup, 2 the frames after it.
int ActiveTechnique < string UIWidget = "slider"; string UIName = "ActiveTechnique"; int UIMin = 0; int UIMax = 2; > = 0;
// The frames after a popup's first keep their halo in a target of its own and only add it over
// the scene; the map's draw sets 0 while nothing the silhouette depends on has changed since the
// halo was made, 1 to make it again.
int HaloRefresh < string UIWidget = "slider"; string UIName = "HaloRefresh"; int UIMin = 0; int UIMax = 1; > = 1;

float Script : STANDARDSGLOBAL <
    string UIWidget = "none";
    string ScriptClass = "scene";
    string ScriptOrder = "postprocess";
    string ScriptOutput = "color";
    string Script = "Technique=ActiveTechnique?Plain:Glow:Steady;";
> = 0.8;

float4 ClearBlack < string UIWidget = "color"; > = {0, 0, 0, 0};
float ClearDepth < string UIWidget = "none"; > = 1.0;
float4 HaloColour < string UIWidget = "color"; > = {1.0, 0.85, 0.35, 1.0};

texture GlowMap : RENDERCOLORTARGET < float2 ViewportRatio = {1.0, 1.0}; int MipLevels = 1; string Format = "A8R8G8B8"; >;
texture BlurMap : RENDERCOLORTARGET < float2 ViewportRatio = {1.0, 1.0}; int MipLevels = 1; string Format = "A8R8G8B8"; >;
texture HaloMap : RENDERCOLORTARGET < float2 ViewportRatio = {1.0, 1.0}; int MipLevels = 1; string Format = "A8R8G8B8"; >;
texture DepthMap : RENDERDEPTHSTENCILTARGET < float2 ViewportRatio = {1.0, 1.0}; string Format = "D24S8"; >;

sampler GlowSampler = sampler_state {
    Texture = <GlowMap>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
sampler BlurSampler = sampler_state {
    Texture = <BlurMap>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

sampler HaloSampler = sampler_state {
    Texture = <HaloMap>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

struct QuadOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };

QuadOut QuadVS(float3 pos : POSITION, float2 uv : TEXCOORD0)
{
    QuadOut o;
    o.pos = float4(pos, 1);
    o.uv = uv;
    return o;
}

// Nine taps along the step, weighted towards the middle.
float4 Blur(sampler s, float2 uv, float2 step)
{
    float4 sum = tex2D(s, uv) * 0.2;
    sum += (tex2D(s, uv + step) + tex2D(s, uv - step)) * 0.16;
    sum += (tex2D(s, uv + step * 2) + tex2D(s, uv - step * 2)) * 0.12;
    sum += (tex2D(s, uv + step * 3) + tex2D(s, uv - step * 3)) * 0.08;
    sum += (tex2D(s, uv + step * 4) + tex2D(s, uv - step * 4)) * 0.04;
    return sum;
}

float4 AcrossPS(float2 uv : TEXCOORD0) : COLOR
{
    return Blur(GlowSampler, uv, float2(0.003, 0.0));
}

float4 HaloPS(float2 uv : TEXCOORD0) : COLOR
{
    float blurred = Blur(BlurSampler, uv, float2(0.0, 0.005)).r;
    float inside = tex2D(GlowSampler, uv).r;
    float halo = saturate(blurred * 1.6) * (1 - inside);
    return float4(HaloColour.rgb * halo, halo);
}

float4 KeptHaloPS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(HaloSampler, uv);
}

technique Plain < string Script = "SetRenderMode=render_entire_scene;ScriptExternal=color;"; >
{
    pass p0 < string Script = "Draw=Buffer;"; >
    {
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 AcrossPS();
    }
}

technique Glow < string Script =
    "RenderColorTarget0=GlowMap;"
    "RenderDepthStencilTarget=DepthMap;"
    "ClearSetColor=ClearBlack;"
    "ClearSetDepth=ClearDepth;"
    "Clear=Color;"
    "Clear=Depth;"
    "SetRenderMode=render_mapglow;"
    "ScriptExternal=color;"
    "Pass=Across;"
    "RenderColorTarget0=;"
    "RenderDepthStencilTarget=;"
    "SetRenderMode=render_entire_scene;"
    "ScriptExternal=color;"
    "Pass=Halo;"; >
{
    pass Across < string Script = "RenderColorTarget0=BlurMap;Draw=Buffer;"; >
    {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 AcrossPS();
    }
    pass Halo < string Script = "Draw=Buffer;"; >
    {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 HaloPS();
    }
}

technique Steady < string Script =
    "LoopByCount=HaloRefresh;"
    "RenderColorTarget0=GlowMap;"
    "RenderDepthStencilTarget=DepthMap;"
    "ClearSetColor=ClearBlack;"
    "ClearSetDepth=ClearDepth;"
    "Clear=Color;"
    "Clear=Depth;"
    "SetRenderMode=render_mapglow;"
    "ScriptExternal=color;"
    "Pass=Across;"
    "Pass=MakeHalo;"
    "LoopEnd;"
    "RenderColorTarget0=;"
    "RenderDepthStencilTarget=;"
    "SetRenderMode=render_entire_scene;"
    "ScriptExternal=color;"
    "Pass=AddHalo;"; >
{
    pass Across < string Script = "RenderColorTarget0=BlurMap;Draw=Buffer;"; >
    {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 AcrossPS();
    }
    pass MakeHalo < string Script = "RenderColorTarget0=HaloMap;Draw=Buffer;"; >
    {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 HaloPS();
    }
    pass AddHalo < string Script = "Draw=Buffer;"; >
    {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 KeptHaloPS();
    }
}
