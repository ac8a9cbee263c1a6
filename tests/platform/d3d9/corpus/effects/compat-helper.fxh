// Included helper with an error on its fifth line.

float4 brokenHelper()
{
    return missingValue;
}
