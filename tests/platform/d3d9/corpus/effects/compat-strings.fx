// String values as render-target macros and DXSAS scripts write them: in parentheses, and as
// adjacent literals joined into one value, across lines and through macros.
#define MY_SPACE "World"
#define RT_FORMAT ("A8R8G8B8")
#define PASS0 "Pass=p0;"
#define SCRIPT_ALL PASS0 "Pass=p1;"

float Script : STANDARDSGLOBAL < string ScriptClass = "scene"; string ScriptOrder = "postprocess";
    string ScriptOutput = "color";
    string Script = "Technique=Main;"; > = 0.8;

float3 LightDir : DIRECTION < string Space = (MY_SPACE); string UIName = ("Light" " direction"); > = {0, 0, 1};
texture SceneTarget : RENDERCOLORTARGET < float2 ViewportRatio = {1.0, 1.0}; string Format = RT_FORMAT; >;
string Joined = "Pass=p0;" "Pass=p1;";
string Multi = "Pass=p0;"
               "Pass=p1;"
               "Pass=p2;";
string FromMacro = SCRIPT_ALL;
string Paren = (MY_SPACE);

float4 PS() : COLOR { return float4(LightDir, 1); }

technique Main < string Script = PASS0
                                 "Pass=p1;"; >
{
    pass p0 < string Script = "RenderColorTarget0=SceneTarget;" "Draw=Buffer;"; > { PixelShader = compile ps_2_0 PS(); }
    pass p1 < string Script = ("RenderColorTarget0=;" "Draw=Buffer;"); > { PixelShader = compile ps_2_0 PS(); }
}
