// Nested includes written with either slash, and a folder named in another letter case.
#include "inc\colors.fxh"

float4 PS() : COLOR { return float4(RED_LEVEL, green(), BLUE_LEVEL, 1); }

technique Main { pass p0 { PixelShader = compile ps_2_0 PS(); } }
