// A pixel shader that writes to its global, accepted only in Direct3D 9's compatibility mode,
// where the write goes to a private copy of the parameter.
float4 Tint = {0.25, 0.5, 0.25, 1};
float Gain = 2;

float4 PS() : COLOR
{
    Tint.rgb *= Gain;
    Tint.a = 1;
    return Tint;
}

technique Main { pass p0 { PixelShader = compile ps_2_0 PS(); } }
