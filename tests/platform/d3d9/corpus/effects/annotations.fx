float4 c : DIFFUSE < string UIName = "c"; float3 v = {1, 2, 3}; int n = -4; bool b = true; > = float4(1, 0.5, 0, 1);
struct S { float3 a; float b[2]; }; S s[2] = { { {1,2,3}, {4,5} }, { {6,7,8}, {9,10} } };
texture t; sampler s0 = sampler_state { Texture = <t>; AddressU = Wrap; MinFilter = Linear; };
technique T < string Script = "Pass=p;"; > { pass p < int k = 3; > { ZEnable = TRUE; ColorWriteEnable = Red | Blue; Sampler[0] = (s0); } }
