// A shader with an error, compiled by three passes: the error names this file's line, once.
#include "inc/helper.fxh"

float4 Color;

float4 PS() : COLOR
{
    return Color * undefinedThing;
}

float4 PSHelper() : COLOR { return brokenHelper(); }

technique A { pass p0 { PixelShader = compile ps_2_0 PS(); } pass p1 { PixelShader = compile ps_2_0 PS(); } }
technique B { pass p0 { PixelShader = compile ps_2_0 PS(); } }
technique C { pass p0 { PixelShader = compile ps_2_0 PSHelper(); } }
