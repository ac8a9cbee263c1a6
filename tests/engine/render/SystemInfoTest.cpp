// System diagnostics: the collector over this machine's provider and over hand-made containers
// (texts cut to their fields, a failing property stopping its record and list), the DirectX
// version from the service and from file versions, and the pixel-format utilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/render/CGFXTexture9.h"
#include "engine/render/CSystemInfoCollector.h"
#include "engine/render/PixelFormatUtility.h"
#include "platform/dxdiag/DxDiagContainer.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/platform/d3d9/DeviceFixture.h"
#include "tests/platform/win32/MinimalPe.h"

namespace {

using bx::dxdiag::DxDiagContainer;
using bxtest::CountOf;
using bxtest::LogCapture;

// Runs the collector on this machine's own data, so it needs at least one display and one sound
// device, and checks texts mostly by presence, not by exact content.
TEST(SystemInfoCollectorTest, CollectsWhatTheStartUpCheckReads)
{
    CSystemInfoCollector collector;
    // Before Init the collector has no source to read, and CollectAll has to report that instead
    // of returning empty results.
    EXPECT_EQ(collector.CollectAll(), E_INVALIDARG);
    ASSERT_EQ(collector.Init(false), S_OK);
    // The switches are positional. The first, fourth and fifth turn on the system, display and
    // sound readers checked below; the others stay 0, which is why the system device list is empty
    // and GetMusic answers null.
    collector.SetCollectSwitches(1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(collector.CollectAll(), S_OK);
    const SystemInfoRecord* info = collector.GetSystemInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dwDirectXVersionMajor, 9u);
    EXPECT_STREQ(info->szDirectXVersionLetter, "c");
    EXPECT_GT(info->ullPhysicalMemory, 0u);
    EXPECT_GT(std::strlen(info->szTimeEnglish), 0u);   // the last text: nothing stopped the record
    EXPECT_EQ(collector.GetSystemDevices().size(), 0u);
    ASSERT_GE(collector.GetDisplayDevices().size(), 1u);
    const DisplayDeviceRecord& display = *collector.GetDisplayDevices()[0];
    int width = 0, height = 0, bits = 0, refresh = 0;
    // sscanf returns how many numbers it converted, so 4 means width, height, bit depth and
    // refresh rate were all found in the expected layout.
    EXPECT_EQ(std::sscanf(display.szDisplayModeEnglish, "%d x %d (%d bit) (%dHz)", &width, &height, &bits, &refresh), 4);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(display.b3DAccelerationEnabled, 1);
    EXPECT_GT(std::strlen(display.szNotesEnglish), 0u);   // read past the deinterlace list
    ASSERT_GE(collector.GetSoundDevices().size(), 1u);
    EXPECT_EQ(collector.GetSoundDevices()[0]->bDefaultSoundPlayback, 1);
    EXPECT_EQ(collector.GetMusic(), nullptr);
}

TEST(SystemInfoCollectorTest, EveryReaderRunsWithAllSwitchesOn)
{
    // SetCollectSwitches is not called here, so the test relies on the switches as they stand
    // after Init(true). The records are only checked for existence, because their contents depend
    // on the machine.
    CSystemInfoCollector collector;
    ASSERT_EQ(collector.Init(true), S_OK);
    ASSERT_EQ(collector.CollectAll(), S_OK);
    EXPECT_NE(collector.GetDirectXFiles(), nullptr);
    EXPECT_NE(collector.GetMusic(), nullptr);
    EXPECT_NE(collector.GetInput(), nullptr);
    EXPECT_NE(collector.GetNetwork(), nullptr);
    EXPECT_TRUE(collector.GetMediaFilters().empty());
}

TEST(SystemInfoCollectorTest, TextsAreCutAndAFailingPropertyStopsItsRecordAndList)
{
    auto* root = new DxDiagContainer();
    DxDiagContainer* displays = root->AddChild("DxDiag_DisplayDevices");
    // Two devices with the same contents are built, so a list of one record afterwards shows that
    // reading ended at the first device and not that data ran out.
    for (const char* name : {"0", "1"}) {
        DxDiagContainer* device = displays->AddChild(name);
        // These fields get a valid filler so that the only display property of the wrong type is
        // dwWidth, set further down.
        for (const char* field : {"szDeviceName", "szDescription", "szKeyDeviceID", "szKeyDeviceKey", "szManufacturer",
                                  "szChipType", "szDACType", "szRevision", "szDisplayMemoryLocalized",
                                  "szDisplayMemoryEnglish", "szDisplayModeLocalized"})
            device->SetText(field, "x");
        // 97 ASCII bytes then two-byte characters: the cut falls inside one and backs off.
        device->SetText("szDisplayModeEnglish", std::string(97, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9");
        // Replaces the filler set in the loop above. Of the 300 bytes, 199 are expected to
        // survive, followed by the terminator.
        device->SetText("szDescription", std::string(300, 'd'));
        device->SetText("dwWidth", "1024");   // a text where a number belongs
    }
    DxDiagContainer* info = root->AddChild("DxDiag_SystemInfo");
    info->SetU32("dwOSMajorVersion", 6);
    info->SetU32("dwOSMinorVersion", 1);
    // The two version numbers before this one have the right type. They show that values read
    // before a failure are kept, while this one must stay 0 although the container holds 3.
    info->SetI32("dwOSBuildNumber", 3);   // signed where unsigned belongs
    CSystemInfoCollector collector;
    ASSERT_EQ(collector.InitFromContainer(root), S_OK);
    // The test gives up its reference before CollectAll runs, so the collector has to keep the
    // tree alive by itself from InitFromContainer on.
    root->Release();
    collector.SetCollectSwitches(1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(collector.CollectAll(), S_OK);
    // The device that failed still has its record in the list, holding whatever was read before
    // dwWidth; the second device gets none.
    ASSERT_EQ(collector.GetDisplayDevices().size(), 1u);   // the list stopped at the first failure
    const DisplayDeviceRecord& device = *collector.GetDisplayDevices()[0];
    // The source text is 103 bytes: 97 letters and three characters of two bytes. A length of 99
    // means exactly one whole character was kept and none was split.
    EXPECT_EQ(std::strlen(device.szDisplayModeEnglish), 97u + 2u);
    EXPECT_EQ(std::strlen(device.szDescription), 199u);
    EXPECT_EQ(device.dwWidth, 0u);
    // This field was never supplied, and it must read as an empty text rather than as leftover
    // memory.
    EXPECT_EQ(device.szMonitorName[0], '\0');
    const SystemInfoRecord* system = collector.GetSystemInfo();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->dwOSMinorVersion, 1u);
    EXPECT_EQ(system->dwOSBuildNumber, 0u);
    // Readers whose containers are missing fail quietly.
    EXPECT_TRUE(collector.GetSoundDevices().empty());
}

TEST(DirectXVersionTest, FromTheDiagnosticService)
{
    DWORD packed = 0;
    char text[20];
    ASSERT_EQ(GetDirectXVersion(&packed, text, sizeof(text)), S_OK);
    // The packed form is major * 65536 + minor * 256 + letter, with a = 1. For 9.0c that is 589824
    // + 0 + 3 = 589827.
    EXPECT_EQ(packed, 589827u);
    EXPECT_STREQ(text, "9.0c");
    // Four bytes hold three characters and the terminator, so the letter is dropped and the call
    // still succeeds. Either output may be left out by passing null.
    ASSERT_EQ(GetDirectXVersion(nullptr, text, 4), S_OK);
    EXPECT_STREQ(text, "9.0");
    EXPECT_EQ(GetDirectXVersion(&packed, nullptr, 0), S_OK);

    struct Case {
        int major, minor;
        char letter;
        DWORD packed;
        const char* text;
    };
    // An upper-case letter comes out in lower case, and a character that is not a letter adds
    // nothing to the text or the packed value: 8.1 gives 8 * 65536 + 256 = 524544.
    for (const Case c : {Case{9, 0, 'C', 589827u, "9.0c"}, Case{9, 0, 'b', 589826u, "9.0b"},
                         Case{8, 1, ' ', 524544u, "8.1"}, Case{0, 0, '?', 0u, "0.0"}}) {
        FormatDirectXVersion(c.major, c.minor, c.letter, &packed, text, sizeof(text));
        EXPECT_EQ(packed, c.packed) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

TEST(DirectXVersionTest, FromFileVersions)
{
    bxtest::TempDir dir;
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // the next version query opens it. Writing the same name again replaces the earlier file.
    auto write = [&](const char* name, std::vector<uint8_t> bytes) {
        std::ofstream((dir / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Starts at 1 so that the 0 expected for an empty directory proves the function wrote the
    // value.
    DWORD packed = 1;
    char text[20];
    ASSERT_EQ(GetDirectXVersionFromFiles(dir.str().c_str(), &packed, text, sizeof(text)), S_OK);
    EXPECT_EQ(packed, 0u);
    EXPECT_STREQ(text, "0.0");
    write("ddraw.dll", bxtest::MakeVersionedPe(4, 5, 0, 155));
    ASSERT_EQ(GetDirectXVersionFromFiles(dir.str().c_str(), &packed, text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "5.0");
    write("DPlayX.dll", bxtest::MakeVersionedPe(4, 6, 3, 518));
    ASSERT_EQ(GetDirectXVersionFromFiles(dir.str().c_str(), &packed, text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "6.1a");   // each passing test overrides the earlier ones
    // DPlayX.dll from the previous step is still there, so the newer ddraw.dll has to win over the
    // 6.1a result.
    write("ddraw.dll", bxtest::MakeVersionedPe(4, 7, 0, 700));
    ASSERT_EQ(GetDirectXVersionFromFiles(dir.str().c_str(), &packed, text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "7.0");
    write("d3d9.dll", bxtest::MakeVersionedPe(5, 3, 2600, 904));
    ASSERT_EQ(GetDirectXVersionFromFiles(dir.str().c_str(), &packed, text, sizeof(text)), S_OK);
    // 9 * 65536 with a zero letter part.
    EXPECT_EQ(packed, 589824u);   // below 9.0c
    EXPECT_STREQ(text, "9.0");
}

TEST(PixelFormatUtilityTest, ChannelMasksAndWidths)
{
    struct Case {
        int32_t format;
        uint32_t r, g, b;
    };
    for (const Case c : {Case{23, 0xF800, 0x07E0, 0x001F}, Case{24, 0x7C00, 0x03E0, 0x001F},
                         Case{25, 0x7C00, 0x03E0, 0x001F}, Case{22, 0xFF0000, 0xFF00, 0xFF}}) {
        uint32_t r = 0, g = 0, b = 0;
        EXPECT_EQ(GetChannelMasks(&r, &g, &b, c.format), S_OK);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    LogCapture log;
    // The masks are kept between calls: the bit-width getters take no argument and answer for the
    // latest call. Green 0x07E0 has six set bits, and after the second call 0x03E0 has five.
    SetPixelFormatMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(GetPixelFormatRedBits(), 5u);
    EXPECT_EQ(GetPixelFormatGreenBits(), 6u);
    SetPixelFormatMasks(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(GetPixelFormatGreenBits(), 5u);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "RGB in format 5:6:5, Masks reported as f800:7e0:1f\n"), 1u);
    EXPECT_EQ(CountOf(text, "RGB in format 5:5:5, Masks reported as 7c00:3e0:1f\n"), 1u);

    D3DMATERIAL9 material;
    // Fills the material with a non-zero pattern, so the zeros checked below must have been
    // written by InitDefaultMaterial.
    std::memset(&material, 0x55, sizeof(material));
    InitDefaultMaterial(&material);
    EXPECT_EQ(material.Diffuse.a, 1.0f);
    EXPECT_EQ(material.Ambient.g, 1.0f);
    EXPECT_EQ(material.Specular.r, 0.0f);
    EXPECT_EQ(material.Emissive.b, 0.0f);
    EXPECT_EQ(material.Power, 0.0f);
}

class FillTextureTest : public bx::d3d9::test::DeviceTest {};

TEST_F(FillTextureTest, WritesTheValueWithinTheLevel)
{
    IDirect3DTexture9* native = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &native, nullptr), D3D_OK);
    auto* texture = new CGFXTexture9();
    texture->SetTexture(native);
    texture->AddRef();
    EXPECT_EQ(FillTexture(nullptr, 0, 8, 4, 0), E_FAIL);
    ASSERT_EQ(FillTexture(texture, 0, 100, 100, 0x12345678u), D3D_OK);   // cut to the level
    // Overwrites only the first two texels of row 0, so the third must still show the earlier
    // fill.
    ASSERT_EQ(FillTexture(texture, 0, 2, 1, 0xCAFEBABEu), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(native->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* first = static_cast<const uint32_t*>(locked.pBits);
    EXPECT_EQ(first[0], 0xCAFEBABEu);
    EXPECT_EQ(first[1], 0xCAFEBABEu);
    EXPECT_EQ(first[2], 0x12345678u);
    // Rows are stepped by Pitch in bytes, since a row may be longer than its 8 texels. This
    // reaches row 3, and index 7 is its last texel.
    const auto* last = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 3 * locked.Pitch);
    EXPECT_EQ(last[7], 0x12345678u);
    native->UnlockRect(0);
    // Only the test's own reference remains, so FillTexture kept none.
    EXPECT_EQ(texture->GetRefCount(), 1);
    texture->Release();
}

// Narrower texels take the value's low bytes and the fill stays inside each row; a compressed
// level is refused untouched.
TEST_F(FillTextureTest, TexelsOfTheLevelsFormat)
{
    // bytes is the size of one texel; 0 marks the compressed format, whose fill must be refused.
    const struct {
        D3DFORMAT format;
        uint32_t bytes;
        HRESULT result;
    } cases[] = {{D3DFMT_R5G6B5, 2, D3D_OK}, {D3DFMT_A4R4G4B4, 2, D3D_OK}, {D3DFMT_L8, 1, D3D_OK},
                 {D3DFMT_X8R8G8B8, 4, D3D_OK}, {D3DFMT_DXT1, 0, E_INVALIDARG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* native = nullptr;
        ASSERT_EQ(device_->CreateTexture(8, 4, 1, 0, c.format, D3DPOOL_MANAGED, &native, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(native->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // A compressed level is stored in rows of 4x4 blocks, so a height of 4 takes one row of
        // Pitch bytes instead of four.
        const size_t size = size_t(locked.Pitch) * (c.bytes ? 4 : 1);
        // The known background covers row padding too, so a write outside the filled rectangle
        // shows up.
        std::memset(locked.pBits, 0xAB, size);
        native->UnlockRect(0);
        auto* texture = new CGFXTexture9();
        texture->SetTexture(native);
        texture->AddRef();
        EXPECT_EQ(FillTexture(texture, 0, 3, 2, 0x11223344u), c.result);
        ASSERT_EQ(native->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
        // The bytes of 0x11223344 in memory order, lowest first: a two-byte texel becomes 44 33
        // and a one-byte texel 44.
        const uint8_t value[4] = {0x44, 0x33, 0x22, 0x11};
        for (uint32_t y = 0; y < (c.bytes ? 4u : 1u); ++y)
            for (uint32_t i = 0; i < uint32_t(locked.Pitch); ++i) {
                // The fill is 3 texels by 2 rows, so with two-byte texels it covers bytes 0 to 5
                // of rows 0 and 1. When bytes is 0, inside is false, and the remainder by zero in
                // the next statement is never evaluated.
                const bool inside = c.bytes && y < 2 && i < 3 * c.bytes;
                ASSERT_EQ(bytes[y * locked.Pitch + i], inside ? value[i % c.bytes] : 0xAB) << "row " << y << " byte " << i;
            }
        native->UnlockRect(0);
        texture->Release();
    }
}

} // namespace
