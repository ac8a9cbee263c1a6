// A shader error: the compiler's text must reach the error buffer.
float4x4 mWVP;
float4 BadVS(float4 pos : POSITION) : POSITION { return mul(pos, mUndeclared); }
technique T { pass P { VertexShader = compile vs_2_0 BadVS(); } }
