// Static globals whose initialisers call functions of the file.
float3 LightPos = {0, 0, -2 -computeDir();
static const float gScale = brightness(2. PS(); } y
