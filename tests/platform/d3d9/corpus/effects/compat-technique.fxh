// A technique kept in an included file; its pass names a state this layer does not know.

technique Included
{
    pass P0
    {
        LightEnable[0] = true;
        PixelShader = compile ps_2_0 PS();
    }
}
