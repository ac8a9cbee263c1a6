// The diagnostic provider: COM creation rules, initialisation, the container tree with dotted
// paths, names and typed properties, and the values the start-up check judges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

#include "platform/dxdiag/DxDiag.h"

namespace {

// Gives printable text for comparisons and messages. A null pointer yields an empty string, and
// each unit of 128 or more becomes '?', so a character stored as a surrogate pair shows as two
// question marks.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
    return out;
}

// Takes each test through the required order: initialise COM, create the provider, initialise it,
// then fetch the root container. The tests release the child containers they fetch, while the
// fixture owns the provider and the root.
class DxDiagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // S_OK rather than S_FALSE also shows that no earlier test left COM initialised on this
        // thread.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider, &object),
                  S_OK);
        provider_ = static_cast<IDxDiagProvider*>(object);
        // The first field is the structure's size, which the provider checks: CreationRules passes
        // 12 and is refused.
        DXDIAG_INIT_PARAMS params{16, DXDIAG_DX9_SDK_VERSION, FALSE, nullptr};
        ASSERT_EQ(provider_->Initialize(&params), S_OK);
        ASSERT_EQ(provider_->GetRootContainer(&root_), S_OK);
    }
    // Runs even when an assertion stopped SetUp halfway, hence the null checks. Releasing the
    // provider must bring its count to zero, so a leaked reference fails the test.
    void TearDown() override
    {
        if (root_) root_->Release();
        if (provider_) {
            EXPECT_EQ(provider_->Release(), 0u);
        }
        CoUninitialize();
    }
    // Reads a property that must be a string. The text is copied before VariantClear frees the
    // BSTR, and a value of another type gives an empty string besides the failed check.
    std::string Text(IDxDiagContainer* container, const char16_t* name)
    {
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(container->GetProp(name, &value), S_OK) << Narrow(name);
        EXPECT_EQ(value.vt, VT_BSTR) << Narrow(name);
        const std::string text = value.vt == VT_BSTR ? Narrow(value.bstrVal) : "";
        VariantClear(&value);
        return text;
    }
    uint32_t Number(IDxDiagContainer* container, const char16_t* name, uint16_t type)
    {
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(container->GetProp(name, &value), S_OK) << Narrow(name);
        EXPECT_EQ(value.vt, type) << Narrow(name);
        // VARIANT_TRUE is -1, so a boolean is reduced to 1 or 0 to let callers compare it like
        // other numbers.
        const uint32_t number = type == VT_BOOL ? (value.boolVal ? 1u : 0u) : value.ulVal;
        VariantClear(&value);
        return number;
    }

    IDxDiagProvider* provider_ = nullptr;
    IDxDiagContainer* root_ = nullptr;
};

TEST(DxDiagComTest, CreationRules)
{
    void* object = nullptr;
    // COM is not initialised yet, so creation must fail with that code before the class is even
    // considered.
    EXPECT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider, &object),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated CoInitialize returns S_FALSE but still counts, which is why the test ends with
    // two CoUninitialize calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    // An interface identifier stands in for the class here, giving a class that is not registered.
    EXPECT_EQ(CoCreateInstance(IID_IDxDiagContainer, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider, &object),
              REGDB_E_CLASSNOTREG);
    // The class is right this time but the requested interface belongs to containers, so the error
    // differs from that of an unknown class.
    EXPECT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagContainer, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider, &object), S_OK);
    auto* provider = static_cast<IDxDiagProvider*>(object);
    IDxDiagContainer* root = nullptr;
    // A provider that has been created but not initialised must not hand out its tree.
    EXPECT_EQ(provider->GetRootContainer(&root), CO_E_NOTINITIALIZED);
    DXDIAG_INIT_PARAMS params{12, DXDIAG_DX9_SDK_VERSION, FALSE, nullptr};
    EXPECT_EQ(provider->Initialize(&params), E_INVALIDARG);
    // The size is right now and the version is wrong: 110 is one below the DirectX 9 value of 111.
    // This separates the version check from the size check above.
    params = {16, 110, FALSE, nullptr};
    EXPECT_EQ(provider->Initialize(&params), E_INVALIDARG);
    // A count of zero shows that the refused calls kept no reference to the provider.
    EXPECT_EQ(provider->Release(), 0u);
    CoUninitialize();
    CoUninitialize();

    // Runs after the last CoUninitialize: the string functions have to work without COM.
    BSTR text = SysAllocString(u"abc");
    EXPECT_EQ(SysStringLen(text), 3u);
    SysFreeString(text);
}

TEST_F(DxDiagTest, TreeNamesAndPaths)
{
    DWORD count = 0;
    ASSERT_EQ(root_->GetNumberOfChildContainers(&count), S_OK);
    std::vector<std::string> names;
    for (DWORD i = 0; i < count; ++i) {
        char16_t name[256];
        ASSERT_EQ(root_->EnumChildContainerNames(i, name, 256), S_OK);
        names.push_back(Narrow(name));
    }
    for (const char* wanted : {"DxDiag_SystemInfo", "DxDiag_DisplayDevices", "DxDiag_DirectSound", "DxDiag_DirectXFiles",
                               "DxDiag_DirectInput", "DxDiag_DirectPlay", "DxDiag_LogicalDisks"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    char16_t small[4];
    // Four characters cannot hold the first child's name and its terminator, so the call must
    // fail. The next line uses count, one past the last valid index.
    EXPECT_EQ(root_->EnumChildContainerNames(0, small, 4), E_INVALIDARG);
    EXPECT_EQ(root_->EnumChildContainerNames(count, small, 4), E_INVALIDARG);
    IDxDiagContainer* sound = nullptr;
    // The dot walks two levels in one call. The container between them is never handed out, so
    // only the last one needs releasing.
    ASSERT_EQ(root_->GetChildContainer(u"DxDiag_DirectSound.DxDiag_SoundDevices", &sound), S_OK);
    ASSERT_EQ(sound->GetNumberOfChildContainers(&count), S_OK);
    EXPECT_GE(count, 1u);   // the default device at least
    sound->Release();
    IDxDiagContainer* none = nullptr;
    // The first part of the path exists and the second does not. The lookup must fail as a whole
    // and leave the output pointer null.
    EXPECT_EQ(root_->GetChildContainer(u"DxDiag_DirectSound.Nothing", &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DxDiagTest, ValuesTheStartUpCheckJudges)
{
    IDxDiagContainer* info = nullptr;
    ASSERT_EQ(root_->GetChildContainer(u"DxDiag_SystemInfo", &info), S_OK);
    EXPECT_EQ(Number(info, u"dwDirectXVersionMajor", VT_UI4), 9u);
    EXPECT_EQ(Number(info, u"dwDirectXVersionMinor", VT_UI4), 0u);
    EXPECT_EQ(Text(info, u"szDirectXVersionLetter"), "c");
    // The memory size is delivered as decimal text, and stoull reads it in 64 bits, so sizes of 4
    // GB and more fit.
    EXPECT_GT(std::stoull(Text(info, u"ullPhysicalMemory")), 0u);
    EXPECT_FALSE(Text(info, u"szMachineNameEnglish").empty());
    EXPECT_FALSE(Text(info, u"szProcessorEnglish").empty());
    // The property must exist with the right type even though its value is zero. Number fails on a
    // missing one.
    EXPECT_EQ(Number(info, u"ExtendedCPUFunctionBitmasks_0x80000018_bits96_127", VT_UI4), 0u);
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(info->GetProp(u"NoSuchProperty", &value), E_INVALIDARG);
    info->Release();

    IDxDiagContainer* display = nullptr;
    // Display devices are named by their index, so ".0" asks for the first.
    ASSERT_EQ(root_->GetChildContainer(u"DxDiag_DisplayDevices.0", &display), S_OK);
    int width = 0, height = 0, bits = 0, refresh = -1;
    const std::string mode = Text(display, u"szDisplayModeEnglish");
    // All four numbers must be found, as in "1024 x 768 (32 bit) (60Hz)". A changed space or
    // bracket stops the scan early and lowers the count.
    ASSERT_EQ(std::sscanf(mode.c_str(), "%d x %d (%d bit) (%dHz)", &width, &height, &bits, &refresh), 4) << mode;
    EXPECT_EQ(bits, 32);   // an X8R8G8B8 desktop
    // The same width is published as text and as a number, and the two must agree.
    EXPECT_EQ(static_cast<uint32_t>(width), Number(display, u"dwWidth", VT_UI4));
    unsigned long memory = 0;
    // The scan reads the leading digits and ignores whatever unit follows them.
    EXPECT_EQ(std::sscanf(Text(display, u"szDisplayMemoryEnglish").c_str(), "%lu", &memory), 1);
    EXPECT_GE(memory, 32u);
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const std::string date = Text(display, u"szDriverDateEnglish");
    // The order is month, day, year, then the time. A date without its time gives three fields
    // instead of six and fails.
    ASSERT_EQ(std::sscanf(date.c_str(), "%d/%d/%d %d:%d:%d", &month, &day, &year, &hour, &minute, &second), 6) << date;
    EXPECT_GE(year, 2005);
    EXPECT_EQ(Number(display, u"b3DAccelerationEnabled", VT_BOOL), 1u);
    EXPECT_FALSE(Text(display, u"szDescription").empty());
    EXPECT_FALSE(Text(display, u"szDriverName").empty());
    IDxDiagContainer* deinterlace = nullptr;
    EXPECT_EQ(display->GetChildContainer(u"DXVADeinterlaceCaps", &deinterlace), S_OK);
    deinterlace->Release();
    display->Release();
}

} // namespace
