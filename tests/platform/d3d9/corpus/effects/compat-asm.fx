// An assembly pixel shader: that technique cannot run here and says why; the HLSL one runs.
float4 PS() : COLOR { return float4(0, 1, 0, 1); }

technique Assembly
{
    pass P0
    {
        PixelShader = asm { ps_1_1
                            def c0, 1, 0, 0, 1
                            mov r0, c0 };
    }
}

technique Hlsl { pass P0 { PixelShader = compile ps_2_0 PS(); } }

#include "inc/technique.fxh"
