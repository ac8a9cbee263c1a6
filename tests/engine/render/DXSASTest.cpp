// The DXSAS manager (factories, collection every 30 frames, device reset, leak report) and the
// effect include parser (file name only, folders in order, an effect compiled through it).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFXIncludeParser.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/DXSASObjects.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/DrawManagerFixture.h"
#include "tests/engine/scene/SceneNodeDouble.h"

namespace bxtest {
namespace {

// Checks the life of effect-script objects and the lookup of effect includes. Each factory-made
// object starts with two references, one for the manager's list and one for the caller, and a
// collection frees those that only a list still holds. The first fixture empties the lists before
// and after each test, because they outlive a single test. Later fixtures repeat the check through
// a real draw manager's frames and shut-down, then try the include parser on a temporary folder
// tree, alone and inside an effect compile.
class DXSASManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDXSASReportLeaks();   // starts from empty lists
    }
    void TearDown() override
    {
        CDXSASReportLeaks();
        // The report makes the lists let go of everything, so a count above zero here means an
        // object is still listed.
        EXPECT_EQ(GetDXSASObjectCount(), 0u);
    }
    LogCapture capture_;
};

TEST_F(DXSASManagerTest, UnheldObjectsAreFreedByTheNextCollectionNotBefore)
{
    CDXSASEngine* engine = CreateDXSASEngine();
    CDXSASTexture* texture = CreateDXSASTexture();
    CDXSASEffect* effect = CreateDXSASEffect(nullptr);
    CDXSASScriptCommand* pass = CreateDXSASScriptCommand(10, nullptr, 3);
    ASSERT_TRUE(engine && texture && effect && pass);
    // One reference belongs to the manager's list, the other to this test.
    EXPECT_EQ(engine->GetRefCount(), 2);
    EXPECT_EQ(pass->GetType(), 10);
    EXPECT_EQ(pass->GetExtra(), 3);
    EXPECT_EQ(GetDXSASObjectCount(), 4u);

    texture->Release();
    pass->Release();
    EXPECT_EQ(GetDXSASObjectCount(), 4u);   // only the lists hold two of them now
    CDXSASCollectGarbage();
    // Texture and pass are gone; engine and effect stay because the test still holds them, and a
    // second collection must not change that.
    EXPECT_EQ(GetDXSASObjectCount(), 2u);
    CDXSASCollectGarbage();
    EXPECT_EQ(GetDXSASObjectCount(), 2u);
    engine->Release();
    effect->Release();
    CDXSASCollectGarbage();
    EXPECT_EQ(GetDXSASObjectCount(), 0u);
    EXPECT_EQ(CountOf(capture_.Read(), "leaked"), 0u);
}

TEST_F(DXSASManagerTest, EveryCommandTypeButTwentyIsMade)
{
    // The range steps over both ends: -1, 20 and 22 must give null, while the other 21 numbers
    // from 0 to 21 give a command.
    for (int32_t type = -1; type <= 22; ++type) {
        CDXSASScriptCommand* command = CreateDXSASScriptCommand(type, nullptr, 0);
        const bool expected = type >= 0 && type <= 21 && type != 20;
        ASSERT_EQ(command != nullptr, expected) << type;
        if (!command) continue;
        EXPECT_EQ(command->GetType(), type);
        command->Release();
    }
    CDXSASCollectGarbage();
    EXPECT_EQ(GetDXSASObjectCount(), 0u);
    // A refused type is silent: it returns null without a log line.
    EXPECT_TRUE(capture_.Read().empty());
}

TEST_F(DXSASManagerTest, DeviceResetReachesEnginesAndTextures)
{
    CDXSASEngine* a = CreateDXSASEngine();
    CDXSASEngine* b = CreateDXSASEngine();
    CDXSASTexture* t = CreateDXSASTexture();
    // Clearing the pulse first makes sure that the 1 read further down comes from the reset; the
    // loss alone must leave it at 0.
    a->ClearResetPulse();
    b->ClearResetPulse();
    CDXSASOnDeviceLost();
    EXPECT_EQ(a->GetResetPulse(), 0);
    CDXSASOnDeviceReset();   // the screen size changed: the next run sees the reset pulse
    EXPECT_EQ(a->GetResetPulse(), 1);
    EXPECT_EQ(b->GetResetPulse(), 1);
    EXPECT_EQ(t->Apply(), S_OK);   // nothing bound yet: nothing to bind again
    // Drops the test's references before TearDown, which would otherwise report all three as
    // leaked.
    for (CCoreRefCount* o : std::initializer_list<CCoreRefCount*>{a, b, t}) o->Release();
}

TEST_F(DXSASManagerTest, LeakReportClearsEnginesAndNamesWhatIsStillHeld)
{
    CDXSASEngine* engine = CreateDXSASEngine();
    CDXSASScriptCommand* draw = CreateDXSASScriptCommand(11, nullptr, 0);
    CDXSASTexture* texture = CreateDXSASTexture();
    texture->Release();   // only its list holds it: no report
    CDXSASReportLeaks();
    const std::string log = capture_.Read();
    // The engine has two references at this point, yet the report says 1: the list's own is not
    // counted as a leak.
    EXPECT_EQ(CountOf(log, "CDXSASManager ERROR: DXSAS Engine leaked. 1 Refs"), 1u) << log;
    EXPECT_EQ(CountOf(log, "CDXSASManager ERROR: DXSAS Script Command (Type 11) leaked. 1 Refs"), 1u) << log;
    EXPECT_EQ(CountOf(log, "Texture leaked"), 0u);
    // The lists are empty although engine and draw are still held; both stay valid through the
    // test's references until the releases below.
    EXPECT_EQ(GetDXSASObjectCount(), 0u);
    engine->Release();
    draw->Release();
    CDXSASReportLeaks();
    // The log still contains the first report's two lines, so 2 means that the second report added
    // none.
    EXPECT_EQ(CountOf(capture_.Read(), "leaked"), 2u);   // nothing reported twice
}

// Factories on one thread while the device thread collects: the lists keep both consistent.
TEST_F(DXSASManagerTest, CreationAndCollectionOnTwoThreads)
{
    // Tells the collecting loop when to stop; it is atomic because both threads touch it.
    std::atomic<bool> done{false};
    std::thread builder([&] {
        for (int i = 0; i < 2000; ++i) {
            CDXSASScript* script = CreateDXSASScript();
            script->Release();
        }
        done.store(true);
    });
    while (!done.load()) CDXSASCollectGarbage();
    // Scripts made after the loop's last pass are still listed, so the final collection has to
    // come after the join.
    builder.join();
    CDXSASCollectGarbage();
    EXPECT_EQ(GetDXSASObjectCount(), 0u);
}

class DrawManagerCollectionTest : public DrawManagerTest {};

TEST_F(DrawManagerCollectionTest, FramesCollectEveryThirtiethAndShutDownReportsFirst)
{
    // Objects left over from elsewhere would upset the absolute counts below.
    CDXSASReportLeaks();
    SceneNodeDouble<ISceneNode>* scene = new SceneNodeDouble<ISceneNode>("root");
    scene->AddRef();
    CDrawManagerNode* root = CreateDrawManagerNode(scene);
    root->AddRef();
    manager_->SetRootNode(root);
    CDXSASEffect* effect = CreateDXSASEffect(nullptr);
    effect->Release();
    // Frames 1 to 29 must leave the released effect alone; the 30th, rendered after the loop,
    // collects it.
    for (int frame = 1; frame < 30; ++frame) ASSERT_EQ(manager_->RenderFrame(), S_OK);
    EXPECT_EQ(GetDXSASObjectCount(), 1u);
    ASSERT_EQ(manager_->RenderFrame(), S_OK);
    EXPECT_EQ(GetDXSASObjectCount(), 0u);

    CDXSASEngine* engine = CreateDXSASEngine();
    // Gives the engine something to lose, so that the count of 0 after Shutdown proves the clear.
    engine->AddUserDefinedCommand("Mark", nullptr, nullptr);
    LogCapture capture;
    manager_->Shutdown();
    EXPECT_EQ(engine->GetUserDefinedCommandCount(), 0u);   // cleared at once, first
    EXPECT_EQ(CountOf(capture.Read(), "DXSAS Engine leaked. 1 Refs"), 1u);
    engine->Release();
    root->Release();
    scene->Release();
}

class IncludeParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx_ = dir_.str() + "/gfx/fx/";
        include_ = fx_ + "include/";
        dir_.write("gfx/fx/include/common.fxh", "float fromInclude = 2.0;\n");
        dir_.write("gfx/fx/include/only.fxh", "float onlyHere = 1.0;\n");
        // Lies one level above fx and two above include, exactly where the "../" and "..\\..\\"
        // requests below would lead if their paths were followed.
        dir_.write("gfx/secret.txt", "not an include");
        parser_.AddFolder(fx_.c_str());
        parser_.AddFolder(include_.c_str());
        // A null folder is ignored: the tests count two folders after three calls.
        parser_.AddFolder(nullptr);
    }
    // Returns the include's text, or an empty string if the parser gave no data. The text is
    // copied by its byte count before Close gets the buffer back.
    std::string Open(const char* request, HRESULT* result)
    {
        LPCVOID data = nullptr;
        UINT bytes = 0;
        *result = parser_.Open(D3DXINC_LOCAL, request, nullptr, &data, &bytes);
        std::string text = data ? std::string(static_cast<const char*>(data), bytes) : std::string();
        if (data) parser_.Close(data);
        return text;
    }

    LogCapture capture_;
    TempDir dir_;
    std::string fx_, include_;
    CFXIncludeParser parser_;
};

TEST_F(IncludeParserTest, TheFileNameIsLookedForInTheFoldersInOrder)
{
    EXPECT_EQ(parser_.GetFolderCount(), 2u);
    HRESULT hr = E_FAIL;
    // Both kinds of slash are cut away, leaving common.fxh. The first folder has no such file yet,
    // so the second one's is read.
    EXPECT_EQ(Open("whatever\\folder/common.fxh", &hr), "float fromInclude = 2.0;\n");
    EXPECT_EQ(hr, S_OK);
    // The same name in the first folder wins once it exists there.
    dir_.write("gfx/fx/common.fxh", "float fromFx = 1.0;\n");
    EXPECT_EQ(Open("common.fxh", &hr), "float fromFx = 1.0;\n");
    EXPECT_STREQ(parser_.FindFolder("only.fxh"), include_.c_str());
    EXPECT_EQ(parser_.FindFolder("missing.fxh"), nullptr);

    // Marker values: for an include type other than a local one the parser returns S_OK here and
    // leaves data as it was.
    LPCVOID data = reinterpret_cast<LPCVOID>(1);
    UINT bytes = 7;
    EXPECT_EQ(parser_.Open(D3DXINC_FORCE_DWORD, "common.fxh", nullptr, &data, &bytes), S_OK);
    EXPECT_EQ(data, reinterpret_cast<LPCVOID>(1));
}

TEST_F(IncludeParserTest, RequestsNeverLeaveTheFolders)
{
    // Only the last part of a request counts, so "/etc/passwd" becomes passwd, which neither
    // folder has. "include" does exist in the first folder, but as a directory, and must fail too.
    const char* requests[] = {"../secret.txt", "..\\..\\secret.txt", "..", ".", "include", "", "/etc/passwd",
                              "missing.fxh"};
    for (const char* request : requests) {
        // Starts as success, so that E_FAIL can only have come from the parser.
        HRESULT hr = S_OK;
        EXPECT_EQ(Open(request, &hr), "") << request;
        EXPECT_EQ(hr, E_FAIL) << request;
    }
    EXPECT_EQ(CountOf(capture_.Read(), "FXIncludeParser could not find file: ../secret.txt"), 1u);
}

class IncludeCompileTest : public DrawManagerTest {};

TEST_F(IncludeCompileTest, AnEffectCompilesWithItsIncludeFromTheSecondFolder)
{
    TempDir dir;
    dir.write("gfx/fx/include/colour.fxh", "float4 cTint = {0, 1, 0, 1};\n");
    // The folder named in the include line does not exist; the compile succeeds only if the parser
    // reduces it to colour.fxh and goes on to the second folder.
    const std::string effectPath = dir.write("gfx/fx/tinted.fx",
                                             "#include \"some/other/place/colour.fxh\"\n"
                                             "float4 PS() : COLOR { return cTint; }\n"
                                             "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n")
                                       .string();
    CFXIncludeParser* parser = CreateFXIncludeParser();
    ASSERT_NE(parser, nullptr);
    parser->AddFolder((dir.str() + "/gfx/fx/").c_str());
    parser->AddFolder((dir.str() + "/gfx/fx/include/").c_str());
    IRenderer* renderer = manager_->GetRenderer();
    IGFXEffect* effect = nullptr;
    EXPECT_EQ(renderer->CreateEffectFromFile(&effect, effectPath.c_str(), parser, 0), S_OK);
    ASSERT_NE(effect, nullptr);
    IGFXEffectParameter* tint = effect->GetParameterByName("cTint");
    EXPECT_NE(tint, nullptr);
    // Each parameter handed out carries a reference, which has to go before the effect's final
    // count is checked.
    if (tint) tint->Release();
    effect->ReleaseComponents();   // the components hold the effect
    EXPECT_EQ(effect->Release(), 0);
    renderer->Release();
    delete parser;
}

} // namespace
} // namespace bxtest
