// Static globals whose initialisers call functions of the file.
float3 LightPos = {0, 0, -2};

float3 computeDir() { return normalize(float3(0, 0, 0) - LightPos); }
float brightness(float k) { return k * 0.5; }

static float3 gDir = -computeDir();
static const float gScale = brightness(2.0);
static float4 gTint = float4(gScale, 0, gScale * 0.5, 1);

float4 PS() : COLOR { return float4(gDir.z, gTint.y, gTint.z, 1) * gScale; }

technique Main { pass p0 { PixelShader = compile ps_2_0 PS(); } }
