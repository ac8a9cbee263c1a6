// Map animations without a device: the strip's frame clock and hold, its sheet arithmetic and
// refusals, the manager's list, and the builders' process trees with the values they carry.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CWaitProcess.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBitStripAnimation.h"
#include "game/scene/MapEffectAnimations.h"
#include "tests/game/scene/MapEffectStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

namespace fs = std::filesystem;

// The content pictures and the fixture sheets (as "Gfx/map_data/test/...") in the index.
class MapAnimationTest : public ::testing::Test {
protected:
    // Creates only the resource manager, no window or device, and turns the console echo towards
    // console_ so that tests can search the messages.
    void SetUp() override
    {
        const fs::path test = dir_.path() / "Gfx" / "map_data" / "test";
        fs::create_directories(test);
        for (const char* name : {"Strip_1.png", "Strip_2.png", "Grid_512x256.png"})
            fs::copy_file(fixture((std::string("game/scene/fixtures/anim/") + name).c_str()), test / name);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        SetResourceBaseFolder("gfx");
        AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png");
        AddResourceFolder((dir_.path() / "Gfx").string().c_str(), "*.png");
        SetConsoleEchoStream(&console_);
        SetConsoleDebugEcho(true);
    }
    void TearDown() override
    {
        // The echo is switched off before its stream is withdrawn, and both happen before console_
        // is destroyed with the fixture.
        SetConsoleDebugEcho(false);
        SetConsoleEchoStream(nullptr);
        SetAnimManager(nullptr);
        DestroyParticleEffectManager();
        // Releases until the count is zero, however many references the test left behind.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
    }
    // Searches everything echoed since SetUp. The text is never cleared, so a message from an
    // earlier step of the same test also counts.
    bool Logged(const char* text) const { return console_.str().find(text) != std::string::npos; }

    TempDir dir_;
    std::ostringstream console_;
};

TEST_F(MapAnimationTest, TheFrameClockTicksByFrameTimeAndHoldsTheFinalFrame)
{
    // The frame time is 1000 / fps in whole milliseconds: 1000 / 31 gives 32. A rate of 0 gets
    // 60,000 instead of a division by zero.
    struct Rate {
        uint32_t fps, frameTime;
    } rates[] = {{20, 50}, {31, 32}, {0, 60000}};
    for (const Rate& r : rates) {
        CBitStripAnimation strip(5, 5, 32, r.fps, 0, CBitStripAnimation::kNoFinalFrame);
        strip.Load();
        EXPECT_EQ(strip.GetFrameTime(), r.frameTime) << r.fps;
        EXPECT_EQ(strip.GetCountdown(), r.frameTime);
    }

    // 20 a second, ticked every 16 ms: countdown 50, 34, 18, 2, then a new frame.
    CBitStripAnimation strip(5, 5, 32, 20, 0, CBitStripAnimation::kNoFinalFrame);
    strip.Load();
    // The fourth tick takes 2 below zero, and the countdown starts again at a full 50 with the
    // remainder dropped. A 50 ms frame therefore lasts 64 ms at this tick length, giving tick / 4.
    for (uint32_t tick = 1; tick <= 127; ++tick) {
        strip.Update(16);
        ASSERT_EQ(strip.GetCurrentFrame(), tick / 4) << tick;
    }
    EXPECT_FALSE(strip.IsFinished());
    strip.Update(16);   // past the last frame, no hold: finished, the final frame never shown
    EXPECT_TRUE(strip.IsFinished());

    // A hold of 650 ms at frame ticks after the end keeps the final frame.
    CBitStripAnimation held(5, 5, 4, 20, 650, 20);
    // No sheets were set on this strip: the clock and the hold run on the frame numbers alone.
    held.Load();
    int ticks = 0;
    while (!held.HasReachedEnd()) {
        held.Update(16);
        ++ticks;
    }
    // Four frames of four ticks each.
    EXPECT_EQ(ticks, 16);
    // The shown frame jumps to 20 although the strip plays only four frames; the final frame is
    // not limited by the frame count.
    EXPECT_EQ(held.GetShownFrame(), 20u);
    int frameTicks = 1;   // the one that reached the end took 16 off
    while (!held.IsFinished()) {
        held.Update(16);
        // The countdown reads 50 only just after it was restarted, which marks a frame tick. Ticks
        // in between read 34, 18 or 2.
        if (held.GetCountdown() == 50) ++frameTicks;
        // Turns a hold that never ends into a failure instead of an endless loop.
        ASSERT_LT(frameTicks, 100);
    }
    // Forty frame ticks take 640 ms and leave 10, so a forty-first is needed.
    EXPECT_EQ(frameTicks, 41);   // 650 / 16, rounded up
}

TEST_F(MapAnimationTest, SheetsAreCutIntoAGridAndBadFrameSizesAreRefused)
{
    CBitStripAnimation strip(5, 5, 32, 20, 0, CBitStripAnimation::kNoFinalFrame);
    const std::vector<std::string> grid = {"Gfx/map_data/test/Grid_512x256.png"};
    // 512 / 64 gives eight columns and 256 / 64 four rows.
    ASSERT_EQ(strip.SetFrames(grid, 64, 64), S_OK);
    EXPECT_EQ(strip.GetColumns(), 8u);
    EXPECT_EQ(strip.GetRows(), 4u);
    // Zero in either direction, then one pixel more than the sheet has in either direction: 513
    // against 512 and 257 against 256.
    for (auto [w, h] : {std::pair{0u, 64u}, {64u, 0u}, {513u, 64u}, {64u, 257u}})
        EXPECT_EQ(strip.SetFrames(grid, w, h), E_INVALIDARG) << w << "x" << h;
    EXPECT_EQ(strip.SetFrames({}, 64, 64), E_INVALIDARG);
    // Only failure is required here, not a particular code; the log names the file that could not
    // be found.
    EXPECT_TRUE(FAILED(strip.SetFrames({"Gfx/map_data/test/Missing.png"}, 64, 64)));
    EXPECT_TRUE(Logged("file: Gfx/map_data/test/Missing.png"));
}

TEST_F(MapAnimationTest, TheManagerListsAnAnimationOnceAndRefusesToRemoveAStranger)
{
    CAnimManager* manager = new CAnimManager;
    // No scene holds this manager, so the test keeps its own reference until the Release at the
    // end.
    manager->AddRef();
    // Both live on the stack, so whatever is listed has to be removed before the test returns.
    CBitStripAnimation a(5, 5, 1, 0, 0, 0), b(5, 5, 1, 0, 0, 0);
    EXPECT_EQ(manager->AddAnimation(&a), S_OK);
    // A second add reports success but lists nothing new, which is why one removal below is enough
    // and the next one is refused.
    EXPECT_EQ(manager->AddAnimation(&a), S_OK);
    EXPECT_TRUE(Logged("Trying to add animation that already exists. Disaster avoided"));
    EXPECT_EQ(manager->GetAnimationCount(), 1u);
    EXPECT_EQ(manager->RemoveAnimation(&b), E_POINTER);
    EXPECT_EQ(manager->RemoveAnimation(&a), S_OK);
    EXPECT_EQ(manager->RemoveAnimation(&a), E_POINTER);
    // Starts as a non-null pointer so that the check below proves a refused query clears it.
    void* out = &a;
    const GUID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_FALSE(manager->QueryInterface(unknown, &out));
    EXPECT_EQ(out, nullptr);
    manager->Release();
}

TEST_F(MapAnimationTest, NumberSheetsPickTheirSheetAndFinalFrameFromTheAmount)
{
    // Registers itself for the builders on construction and unregisters when the test ends.
    RecordingProcessFactory factory;
    // The amount is cut towards zero and its size added to 15: 3.7 gives 15 + 3 = 18, -2 gives 17,
    // and -0.9 counts as 0 and gives 15. Zero uses the negative sheet.
    struct Case {
        float amount;
        const char* sheet;
        uint32_t frames, finalFrame;
    } cases[] = {
        {3.7f, "gfx/map_data/anim/NumberSheet.png", 16, 18},
        {-2.0f, "gfx/map_data/anim/NumberSheetNegative.png", 15, 17},
        {0.0f, "gfx/map_data/anim/NumberSheetNegative.png", 15, 15},
        {-0.9f, "gfx/map_data/anim/NumberSheetNegative.png", 15, 15},
    };
    for (const Case& c : cases) {
        // The recorded pointers do not keep processes alive. Those of the previous case died with
        // its handle, so they are dropped before index 0 is read again.
        factory.made.clear();
        // The tree is never attached to a process manager; the handle alone keeps the strip alive
        // for the checks.
        SmartPtr<CProcess> process = CreateNumberSheetAnimation(c.amount, D3DXVECTOR3(10, 20, 0));
        ASSERT_TRUE(process);
        ASSERT_EQ(factory.made.size(), 1u);
        CBitStripAnimation* strip = factory.made[0]->Strip();
        EXPECT_EQ(strip->GetFrameFiles(), std::vector<std::string>{c.sheet}) << c.amount;
        EXPECT_EQ(strip->GetFrameCount(), c.frames) << c.amount;
        EXPECT_EQ(strip->GetFinalFrame(), c.finalFrame) << c.amount;
        EXPECT_EQ(strip->GetFramesPerSecond(), 31u);
        EXPECT_EQ(strip->GetHoldTime(), 650);
        EXPECT_EQ(strip->GetColumns(), 8u);   // the 2,048-pixel sheet of 256-pixel frames
        // The builder shifts the place it is given: x 10 - 5 = 5 and z 0 - 18 = -18.
        EXPECT_FLOAT_EQ(strip->GetPosition().x, 5.0f);
        EXPECT_FLOAT_EQ(strip->GetPosition().z, -18.0f);
        EXPECT_FLOAT_EQ(strip->GetScale().y, 2.0f);
        EXPECT_FLOAT_EQ(strip->GetQuadWidth(), 6.25f);
    }
}

TEST_F(MapAnimationTest, EventFlashesComeInThreeColoursAndNoOther)
{
    RecordingProcessFactory factory;
    const char* colours[] = {"Green", "Red", "Yellow"};
    for (int kind = 0; kind < 3; ++kind) {
        // The handle must outlive the checks below, because Strip() reaches the strip through the
        // process it keeps alive.
        SmartPtr<CProcess> flash = CreateEventAnimation(D3DXVECTOR3(1, 2, 3), kind);   // holds the strip
        ASSERT_TRUE(flash);
        CBitStripAnimation* strip = factory.made.back()->Strip();
        const std::string base = std::string("gfx/map_data/anim/Anim_Event") + colours[kind];
        EXPECT_EQ(strip->GetFrameFiles(), (std::vector<std::string>{base + "_1.png", base + "_2.png"}));
        EXPECT_EQ(strip->GetFrameCount(), 32u);
        EXPECT_EQ(strip->GetFinalFrame(), CBitStripAnimation::kNoFinalFrame);
        EXPECT_EQ(strip->GetColumns(), 4u);
        EXPECT_FLOAT_EQ(strip->GetQuadWidth(), 5.0f);
    }
    // The values just outside 0 to 2 on both sides give an empty handle.
    EXPECT_FALSE(CreateEventAnimation(D3DXVECTOR3(1, 2, 3), 3));
    EXPECT_FALSE(CreateEventAnimation(D3DXVECTOR3(1, 2, 3), -1));
    // Still three, so a refused kind never reached the factory. Only the size is read, since the
    // earlier flashes are gone.
    EXPECT_EQ(factory.made.size(), 3u);
}

// The wait processes of a composite, in order.
std::vector<CWaitProcess*> Waits(CProcess* composite)
{
    ProcessList found;
    // The composite is itself a process manager, so it can be searched; 9 is the type it reports.
    // The pointers returned last only as long as the caller's handle to the composite.
    dynamic_cast<CProcessManager*>(composite)->FindProcessesOfType(1, found, false, 9);
    std::vector<CWaitProcess*> waits;
    for (const SmartPtr<CProcess>& p : found) waits.push_back(dynamic_cast<CWaitProcess*>(p.Get()));
    return waits;
}

TEST_F(MapAnimationTest, StatusChangesFlyTheirIconsOneAfterAnother)
{
    RecordingProcessFactory factory;
    // Flags 5 are 4 and 1 together, with a count of two for stamina and one for cash.
    SmartPtr<CProcess> tree = CreateStatusChangeAnimation(D3DXVECTOR3(10, 20, 0), 5, 2, 1);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetType(), 9);
    const std::vector<CWaitProcess*> waits = Waits(tree.Get());
    ASSERT_EQ(waits.size(), 3u);
    // The first icon waits 50 ms and each later one 500 ms more, the cash icon carrying on where
    // stamina stopped.
    const uint32_t delays[] = {50, 550, 1050};
    const char* icons[] = {"statusicon_stamina.png", "statusicon_stamina.png", "statusicon_cash.png"};
    // The expected velocity has length 17.5, leaning slightly along x: about 4.51 in x and -16.91
    // in z, where negative z is up.
    D3DXVECTOR3 v(0.2f, 0, -0.75f);
    D3DXVec3Normalize(&v, &v);
    v *= 17.5f;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(waits[i]->GetWaitTime(), delays[i]);
        // The flight is already built and chained behind its wait, so its values can be read
        // without running anything.
        auto* flight = dynamic_cast<StandInProjectileProcess*>(waits[i]->GetNext().Get());
        ASSERT_NE(flight, nullptr);
        EXPECT_EQ(flight->Strip()->GetFrameFiles()[0], std::string("gfx/map_data/icons/") + icons[i]);
        EXPECT_EQ(flight->Strip()->GetFolder(), "gfx/map_data/icons");
        EXPECT_EQ(flight->Strip()->GetFrameCount(), 1u);
        EXPECT_EQ(flight->duration, 1500u);
        EXPECT_FLOAT_EQ(flight->startOpacity, 1.0f);
        EXPECT_FLOAT_EQ(flight->endOpacity, 0.0f);
        EXPECT_FLOAT_EQ(flight->start.z, -10.5f);
        EXPECT_FLOAT_EQ(flight->velocity.x, i == 2 ? -v.x : v.x);   // the cash flight mirrored
        EXPECT_FLOAT_EQ(flight->velocity.z, v.z);
    }

    // Awareness goes straight up at the current delay; counts of 0 fly nothing.
    SmartPtr<CProcess> aware = CreateStatusChangeAnimation(D3DXVECTOR3(0, 0, 0), 2 | 4 | 1, 0, 0);
    const std::vector<CWaitProcess*> one = Waits(aware.Get());
    ASSERT_EQ(one.size(), 1u);
    // The zero counts used up no delay, so this flight gets the first one.
    EXPECT_EQ(one[0]->GetWaitTime(), 50u);
    auto* up = dynamic_cast<StandInProjectileProcess*>(one[0]->GetNext().Get());
    EXPECT_FLOAT_EQ(up->velocity.z, -17.5f);
    EXPECT_FLOAT_EQ(up->velocity.x, 0.0f);
}

TEST_F(MapAnimationTest, CoinsComeOnlyWithAManagerAndOnlyOnceTheirProcessRuns)
{
    RecordingProcessFactory factory;
    CProcessManager processes;
    processes.Attach(CreateStatusChangeAnimation(D3DXVECTOR3(0, 0, 0), 8, 0, 0));
    for (int i = 0; i < 3; ++i) processes.UpdateProcesses(16);   // no particle manager: no coins, no error
    // The process ended by itself even though it had nothing to show, so it cannot keep a
    // composite waiting.
    EXPECT_FALSE(processes.HasProcesses());

    CreateParticleEffectManager();
    SmartPtr<CProcess> coins = CreateStatusChangeAnimation(D3DXVECTOR3(0, 0, 0), 8, 0, 0);
    // Building the tree starts no effect; the first update below does.
    EXPECT_EQ(GetParticleEffectManager()->GetEffectCount(), 0u);
    processes.Attach(coins);
    processes.UpdateProcesses(16);
    EXPECT_EQ(GetParticleEffectManager()->GetEffectCount(), 1u);
    EXPECT_EQ(GainMoneyEffectSettings().GetName(), "GainMoneyEffect");
    EXPECT_EQ(GainMoneyEffectSettings().GetEmitters().front().settings[23], 15u);
}

TEST_F(MapAnimationTest, TheFundRaisersCoinsFollowItsStripAndTheSpeechFliesOneStaminaIcon)
{
    RecordingProcessFactory factory;
    CreateParticleEffectManager();
    CAnimManager* manager = new CAnimManager;
    manager->AddRef();
    // The manager has to be registered before the updates, because each process looks it up when
    // it initialises.
    SetAnimManager(manager);
    CProcessManager processes;
    processes.Attach(CreateFundraiserAnimation(D3DXVECTOR3(0, 0, 0)));
    // The order of creation matters here, as the strip is picked by index.
    ASSERT_EQ(factory.made.size(), 2u);   // the stamina flight, the strip
    CBitStripAnimation* strip = factory.made[1]->Strip();
    EXPECT_EQ(strip->GetFrameFiles().size(), 3u);
    EXPECT_EQ(strip->GetFrameCount(), 48u);
    EXPECT_FLOAT_EQ(strip->GetPosition().y, -0.05f);
    int ms = 0;
    // 16 ms ticks turn a 50 ms frame into four ticks: 48 frames end after 3,072 ms.
    for (; ms < 2900; ms += 16) processes.UpdateProcesses(16);
    EXPECT_EQ(GetParticleEffectManager()->GetEffectCount(), 0u) << "no coins while the strip plays";
    EXPECT_GE(manager->GetAnimationCount(), 1u);
    // Passes 3,072 ms, so the strip has ended and the process behind it has started the coins.
    for (; ms < 3300; ms += 16) processes.UpdateProcesses(16);
    EXPECT_EQ(GetParticleEffectManager()->GetEffectCount(), 1u);
    for (; ms < 4000; ms += 16) processes.UpdateProcesses(16);
    // By now the flight, the strip and the coin process have all ended; the effect itself is
    // counted by the particle manager.
    EXPECT_FALSE(processes.HasProcesses());
    EXPECT_EQ(manager->GetAnimationCount(), 0u);

    // The fundraiser's processes are finished, so their recorded pointers must not be used again.
    factory.made.clear();
    processes.Attach(CreateSpeechAnimation(D3DXVECTOR3(0, 0, 0)));
    ASSERT_EQ(factory.made.size(), 2u);   // one stamina flight (no cash without its flag), the strip
    EXPECT_EQ(factory.made[0]->Strip()->GetFrameFiles()[0], "gfx/map_data/icons/statusicon_stamina.png");
    EXPECT_EQ(factory.made[1]->Strip()->GetFrameFiles()[1], "gfx/map_data/anim/Anim_CampaignSpeech_2.png");
    // Runs while the manager is still registered, so the killed processes can take their strips
    // off its list.
    processes.RemoveAll(true);
    SetAnimManager(nullptr);
    manager->Release();
}

TEST_F(MapAnimationTest, WithoutTheShellsProcessesTheBuildersMakeNothing)
{
    // This test makes no factory, so none is registered, and a builder that needs one returns an
    // empty handle.
    EXPECT_FALSE(CreateNumberSheetAnimation(3.0f, D3DXVECTOR3(0, 0, 0)));
    EXPECT_FALSE(CreateEventAnimation(D3DXVECTOR3(0, 0, 0), 1));
    SmartPtr<CProcess> status = CreateStatusChangeAnimation(D3DXVECTOR3(0, 0, 0), 5, 1, 1);
    // The status builder still returns a composite, which Waits needs to search, but with no
    // flights in it.
    EXPECT_TRUE(Waits(status.Get()).empty());
}

} // namespace
} // namespace bxtest
