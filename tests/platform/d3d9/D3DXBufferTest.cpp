// ID3DXBuffer and the DirectX error texts.
#include "platform/d3d9/D3DXBuffer.h"
#include "platform/d3d9/DxErr.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(D3DXBuffer, HoldsZeroedBytesAndCountsReferences)
{
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateBuffer(16, &buffer));
    ASSERT_EQ(16u, buffer->GetBufferSize());
    const BYTE zeros[16] = {};
    EXPECT_EQ(0, std::memcmp(zeros, buffer->GetBufferPointer(), 16));
    void* same = nullptr;
    ASSERT_EQ(S_OK, buffer->QueryInterface(IID_ID3DXBuffer, &same));
    EXPECT_EQ(buffer, same);
    // QueryInterface gave out the same object with a second reference, so the first Release leaves
    // one and the second frees the buffer. The pointer must not be used afterwards.
    EXPECT_EQ(1u, buffer->Release());
    EXPECT_EQ(0u, buffer->Release());
    // Without a place for the result the call fails at once.
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateBuffer(4, nullptr));
}

TEST(DxErr, NamesTheCodesCallersReport)
{
    EXPECT_STREQ("D3DERR_DEVICELOST", DXGetErrorString(D3DERR_DEVICELOST));
    EXPECT_STREQ("D3DERR_INVALIDCALL", DXGetErrorString(D3DERR_INVALIDCALL));
    EXPECT_STREQ("D3DXERR_INVALIDDATA", DXGetErrorString(D3DXERR_INVALIDDATA));
    EXPECT_STREQ("E_OUTOFMEMORY", DXGetErrorString(E_OUTOFMEMORY));
    EXPECT_STREQ("S_OK", DXGetErrorString(S_OK));
    // A code missing from the table still yields text, so callers can print the result without
    // testing for null.
    EXPECT_STREQ("Unknown", DXGetErrorString(static_cast<HRESULT>(0x87654321u)));
    // Only the presence of a real description is checked, not its wording.
    EXPECT_STRNE("n/a", DXGetErrorDescription(D3DERR_OUTOFVIDEOMEMORY));
}
