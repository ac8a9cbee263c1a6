// A Direct3D 10 technique outside any #if: Direct3D 9 refuses the file, and so do we.
float4 PS() : COLOR { return 1; }

technique10 Modern
{
    pass P0 { SetPixelShader(CompileShader(ps_4_0, PS())); }
}
