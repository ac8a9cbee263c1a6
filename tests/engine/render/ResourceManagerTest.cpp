// The resource manager over an offscreen device: keys of the file index, deferred creation and
// the reload task, the mip cap, depth formats, surfaces sized from files, maintenance, the leak
// report, scoped use, device loss in two passes, texture packs and model hierarchies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/foundation/ZipArchiveWriter.h"
#include "engine/render/CCubeTextureWrapper.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/CVolumeTextureWrapper.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/ui/CKVPackManager.h"
#include "platform/d3d9/DeviceHooks.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/HierarchyStandIns.h"
#include "tests/engine/render/ResourceFixture.h"

using bxtest::CountOf;
using bxtest::LogCapture;

namespace {

// Each test gets its own fixture object, so the temp folder, device and file index are made anew
// and one test's removed or added files don't reach the next.
class ResourceManagerTest : public bxtest::ResourceTest {
protected:
    // The sum is zero only when no task is running and none is waiting, as both counts are
    // unsigned and can't cancel out.
    bool Idle() { return manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount() == 0; }
};

POINT At(int32_t x, int32_t y) { return POINT{x, y}; }

// The two names differ in slash direction, letter case and extension, and still give one wrapper.
// The index key therefore can't depend on those three, and two files that differ only in extension
// would compete for one key.
TEST_F(ResourceManagerTest, TwoSpellingsOfOneFileMeetInOneEntry)
{
    CTextureWrapper* a = resources_->GetTexture("Gfx\\UI\\Button.png", true, false, true, -1);
    ASSERT_NE(a, nullptr);
    CTextureWrapper* b = resources_->GetTexture("gfx/ui/BUTTON.dds", true, false, true, -1);
    EXPECT_EQ(a, b);
    // One reference belongs to the cache and each of the two GetTexture calls added one, so 1 + 2
    // = 3. Every successful Get must be paired with a Release, even when it returns a wrapper the
    // caller already has.
    EXPECT_EQ(a->GetRefCount(), 3);   // the cache's and ours
    EXPECT_TRUE(a->IsLoaded());
    // The name is the path found on disk through the index, with its real case and slashes, not
    // the spelling the caller used.
    EXPECT_EQ(a->GetResourceName(), Gfx("UI/Button.png"));
    EXPECT_EQ(a->GetUsage(), 0);
    EXPECT_EQ(a->GetImageWidth(), 300);
    EXPECT_EQ(a->GetImageHeight(), 200);
    ASSERT_TRUE(a->IsScaleValid());
    // The scale is picture size over texture size, because the texture may be larger than the
    // picture. If a 300 wide picture sat in a 512 wide texture, the scale would be 300 / 512,
    // about 0.586. The test reads the real width so that it holds for whatever size the device
    // gave.
    EXPECT_FLOAT_EQ(a->GetUScale(), 300.0f / static_cast<float>(a->GetWidth()));
    EXPECT_FLOAT_EQ(a->GetVScale(), 200.0f / static_cast<float>(a->GetHeight()));
    // The alpha map: transparent left half, opaque right half, nothing outside.
    EXPECT_FALSE(a->IsOpaqueAt(At(10, 10)));
    // WriteImage turns alpha from 0 to 255 at x = 300 / 2 = 150, so 200 lies in the opaque half
    // and (299, 199) is the last pixel of the picture.
    EXPECT_TRUE(a->IsOpaqueAt(At(200, 10)));
    EXPECT_TRUE(a->IsOpaqueAt(At(299, 199)));
    // The valid range is half open: -1 is just before it, and GetWidth() or GetHeight() is the
    // first value past it. Each point breaks one limit while its other coordinate stays in range,
    // so each of the four checks is tried alone.
    for (POINT p : {At(-1, 5), At(5, -1), At(a->GetWidth(), 5), At(200, a->GetHeight())}) EXPECT_FALSE(a->IsOpaqueAt(p));
    a->Release();
    b->Release();

    // A name the index does not know gives nothing, even with create.
    EXPECT_EQ(resources_->GetTexture("Gfx/UI/Missing.png", true, false, true, -1), nullptr);
    // A null name is answered with null, so callers may pass on an unset name without testing it
    // first.
    EXPECT_EQ(resources_->GetTexture(nullptr, true, false, true, -1), nullptr);
}

TEST_F(ResourceManagerTest, DeferredCreationHandsOutAtOnceAndOneReloadTaskLoadsIt)
{
    manager_->SetThreaded(1);   // tasks wait for the device thread's next pass
    // The third argument asks for deferral. The caller gets a usable wrapper before the file has
    // been read, so it must check IsLoaded or accept a null graphics object until a task pass has
    // run.
    CTextureWrapper* t = resources_->GetTexture("Gfx/UI/Button.png", true, true, false, -1);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsLoaded());
    EXPECT_EQ(t->GetGFXObject(), nullptr);
    EXPECT_EQ(manager_->GetPendingTaskCount(), 1u);
    // Asking again while the load waits queues nothing more.
    for (int i = 0; i < 3; ++i) resources_->GetTexture("Gfx/UI/Button.png", true, true, false, -1)->Release();
    EXPECT_EQ(manager_->GetPendingTaskCount(), 1u);
    // Runs the waiting load on the calling thread, which in this test is the thread that made the
    // device.
    manager_->ExecuteTaskPass();
    EXPECT_TRUE(t->IsLoaded());
    EXPECT_NE(t->GetGFXObject(), nullptr);
    EXPECT_EQ(manager_->GetActiveTaskCount(), 0u);
    EXPECT_FALSE(t->IsReloadPending());
    t->Release();
}

// Here deferral is not requested and threaded mode is not switched on. The calling thread alone
// decides that the load has to wait.
TEST_F(ResourceManagerTest, ACreationAskedOffTheDeviceThreadIsDeferred)
{
    CTextureWrapper* t = nullptr;
    std::thread other([&] { t = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1); });
    // The join must come before t is read: it ends the other thread's write to t and makes the
    // value visible here.
    other.join();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsLoaded());
    EXPECT_EQ(manager_->GetPendingTaskCount(), 1u);
    manager_->ExecuteTaskPass();   // the device thread's next pass loads it
    EXPECT_TRUE(t->IsLoaded());
    t->Release();
}

TEST_F(ResourceManagerTest, MissingOrBrokenFilesStayUnloadedWithOneLineEach)
{
    manager_->SetThreaded(1);
    // The index was filled in SetUp and isn't told of the removal, so GetTexture still finds the
    // entry and hands out a wrapper. The failure shows up only when the load runs.
    std::filesystem::remove(gfx_ / "UI" / "Mips.dds");   // indexed at start-up, gone now
    dir_.write("Gfx/UI/Broken.png", "not an image at all");
    // The folders were scanned in SetUp, before this file was written, so it has to be added to
    // the index by hand. Otherwise GetTexture would return null and no load would be tried.
    resources_->AddFile(Gfx("UI/Broken.png").c_str(), true);
    LogCapture log;
    CTextureWrapper* gone = resources_->GetTexture("Gfx/UI/Mips.dds", true, true, true, -1);
    CTextureWrapper* broken = resources_->GetTexture("Gfx/UI/Broken.png", true, true, true, -1);
    ASSERT_TRUE(gone && broken);
    // Both textures are asked for again in every frame, as a drawing loop would do. The failure
    // mark set by the first load stops further loads, which is why the log counts below stay at
    // one and no task is left over.
    for (int frame = 0; frame < 5; ++frame) {
        resources_->GetTexture("Gfx/UI/Mips.dds", true, true, true, -1)->Release();
        resources_->GetTexture("Gfx/UI/Broken.png", true, true, true, -1)->Release();
        manager_->ExecuteTaskPass();
    }
    EXPECT_FALSE(gone->IsLoaded());
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_TRUE(gone->HasLoadFailed());
    EXPECT_TRUE(Idle());
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "Texture " + Gfx("UI/Mips.dds") + " does not exist"), 1u);
    // The broken file is there but can't be decoded, so it gets the general load line alone. The
    // removed file gets both lines: one for the missing file and one for the failed load.
    EXPECT_EQ(CountOf(text, "Texture " + Gfx("UI/Broken.png") + " does not exist"), 0u);
    EXPECT_EQ(CountOf(text, "Could not load graphic resource " + Gfx("UI/Mips.dds")), 1u);
    EXPECT_EQ(CountOf(text, "Could not load graphic resource " + Gfx("UI/Broken.png")), 1u);

    // While the device is lost a failed load is simply tried again next pass.
    broken->MarkLoadFailed(false);
    // Clearing the failure mark just before lets the next Get queue a load again. With the device
    // marked lost, a failure is not held against the file.
    manager_->SetDeviceLost(1);
    resources_->GetTexture("Gfx/UI/Broken.png", true, true, true, -1)->Release();
    manager_->ExecuteTaskPass();
    manager_->ExecuteTaskPass();
    // Two passes have run and the task is still there, so a load that fails on a lost device stays
    // queued instead of being marked as failed.
    EXPECT_FALSE(Idle());
    manager_->SetDeviceLost(0);
    // With the device back, the same load fails because of the file itself. That result is final,
    // so the task ends and the queue empties.
    manager_->ExecuteTaskPass();
    EXPECT_TRUE(Idle());
    // A device reset gives them another chance: the file is back now.
    WriteImage(gfx_ / "UI" / "Mips.dds", 64, 64, 0, 4);
    // Restore clears the failure marks, so files that failed before can be loaded again. The
    // picture has to be back on disk before the next pass, which is the one that reads it.
    ASSERT_EQ(resources_->Restore(), S_OK);
    EXPECT_FALSE(broken->HasLoadFailed());
    resources_->GetTexture("Gfx/UI/Mips.dds", true, true, true, -1)->Release();
    manager_->ExecuteTaskPass();
    EXPECT_TRUE(gone->IsLoaded()) << log.Read();
    gone->Release();
    broken->Release();
}

// A picture the index does not know, asked for every frame, is named in the log once; a probe
// that asks not to be warned stays quiet.
TEST_F(ResourceManagerTest, APictureMissingFromTheIndexIsNamedOnce)
{
    LogCapture log;
    // The two absent names take turns within each frame. Remembering just the last name logged
    // would write both lines three times, so the manager has to remember each name it has
    // reported.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(resources_->GetTexture("Gfx/UI/Absent.png", true, true, true, -1), nullptr);
        EXPECT_EQ(resources_->GetTexture("Gfx/UI/Other.png", true, true, true, -1), nullptr);
        // The fourth argument is false here, which keeps the miss out of the log. It suits code
        // that tests whether an optional picture exists.
        EXPECT_EQ(resources_->GetTexture("Gfx/UI/Probe_N.png", true, false, false, 1), nullptr);
    }
    const std::string text = log.Read();
    // The log shows the name as the caller wrote it, since a name the index doesn't know has no
    // full path to show.
    EXPECT_EQ(CountOf(text, "Texture Gfx/UI/Absent.png not found in the resource index"), 1u);
    EXPECT_EQ(CountOf(text, "Texture Gfx/UI/Other.png not found in the resource index"), 1u);
    EXPECT_EQ(CountOf(text, "Probe_N.png"), 0u);
}

TEST_F(ResourceManagerTest, MipLevelsAreCappedExceptTheFilesOwnChain)
{
    struct Case {
        int32_t request, expected;
    };
    // Before a maximum is set, every request passes through unchanged, including the negative
    // ones.
    for (const Case& c : {Case{-1, -1}, Case{8, 8}, Case{0, 0}, Case{-3, -3}}) EXPECT_EQ(manager_->CapMipLevels(c.request), c.expected);
    manager_->SetMaxMipLevels(4);
    // With a maximum of 4, -1 becomes 4 and 8 is cut to 4, while 3 is below the limit and stays. 0
    // and -3 are special requests rather than level counts and must pass through, or the file's
    // own chain could no longer be asked for.
    for (const Case& c : {Case{-1, 4}, Case{8, 4}, Case{3, 3}, Case{0, 0}, Case{-3, -3}})
        EXPECT_EQ(manager_->CapMipLevels(c.request), c.expected) << c.request;

    CTextureWrapper* dds = nullptr;
    ASSERT_EQ(manager_->CreateTextureFromFile(Gfx("UI/Mips.dds").c_str(), &dds, true, -1, nullptr, 0, nullptr), S_OK);
    // For a name ending in .dds the request -1 is stored as -3, the value that keeps the file's
    // own chain and that the maximum leaves alone.
    EXPECT_EQ(dds->GetMipLevels(), -3);
    CTextureWrapper* upper = nullptr;
    ASSERT_EQ(manager_->CreateTextureFromFile("Gfx/UI/Mips.DDS", &upper, true, -1, nullptr, 0, nullptr), S_OK);
    // The extension is compared with its case: .DDS doesn't count as .dds, so -1 goes through the
    // cap and becomes 4. Creation is deferred, so the file isn't opened here.
    EXPECT_EQ(upper->GetMipLevels(), 4);
    // The file's own chain: 64 x 64 down to 1 x 1.
    ASSERT_EQ(manager_->LoadTexture(dds, nullptr), S_OK);
    // The levels are 64, 32, 16, 8, 4, 2 and 1, seven in all, which is more than the maximum of 4
    // still in force.
    EXPECT_EQ(dds->GetGFXObject()->GetLevelCount(), 7u);
    dds->Release();
    upper->Release();

    CVolumeTextureWrapper* volume = nullptr;
    ASSERT_EQ(manager_->CreateVolumeTextureFromFile("v.dds", &volume, true, 9, 0, 0, nullptr), S_OK);
    // Volume and cube textures keep the 9 levels asked for although the maximum is 4, so the cap
    // applies to plain textures and not to these. Deferred creation needs no file, which is why
    // the made-up names succeed.
    EXPECT_EQ(volume->GetMipLevels(), 9);
    EXPECT_EQ(volume->GetUsage(), 0);
    CCubeTextureWrapper* cube = nullptr;
    ASSERT_EQ(manager_->CreateCubeTextureFromFile("c.dds", &cube, true, 9, 0, 0, nullptr), S_OK);
    EXPECT_EQ(cube->GetMipLevels(), 9);
    // The same arguments give usage 1 for a cube and 0 for a volume texture, so the two creation
    // calls fill in different defaults.
    EXPECT_EQ(cube->GetUsage(), 1);
    volume->Release();
    cube->Release();
}

TEST_F(ResourceManagerTest, DepthStencilFormatsAndScreenMultisampling)
{
    IGFXSurface* current = nullptr;
    ASSERT_EQ(renderer_->GetDepthStencilSurface(&current), S_OK);
    GFXSurfaceDesc desc{};
    ASSERT_EQ(current->GetDesc(&desc), S_OK);
    current->Release();
    for (int32_t kept : {70, 71, 73, 75, 77, 79, 80, 83}) EXPECT_EQ(manager_->ChooseDepthStencilFormat(kept), kept);
    // A format outside the accepted set is replaced by the one the device's own depth surface
    // uses, which was read above. The caller gets a usable format instead of a failure.
    for (int32_t replaced : {82, 21, 0}) EXPECT_EQ(manager_->ChooseDepthStencilFormat(replaced), desc.format);

    // The fractions are cut off, not rounded: 32.9 becomes 32, where rounding would give 33.
    // Format 82 is among those replaced, so the surface ends up with the device's depth format.
    CDepthStencilSurfaceWrapper* depth = resources_->GetDepthStencilSurface("depth", 32.9f, 16.2f, 82, 0, 0, false, true);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetWidth(), 32);
    EXPECT_EQ(depth->GetHeight(), 16);
    EXPECT_EQ(depth->GetFormat(), desc.format);
    EXPECT_TRUE(depth->IsLoaded());
    CDepthStencilSurfaceWrapper* screen = resources_->GetScreenDepthStencilSurface("screen", 64, 48, 75, true, true);
    ASSERT_NE(screen, nullptr);
    // SetUp made the device with multisampling 0, and a screen depth surface takes its type from
    // there rather than from the caller.
    EXPECT_EQ(screen->GetMultiSampleType(), 0);
    EXPECT_EQ(screen->GetDiscard(), 1);
    CDepthStencilSurfaceWrapper* device = resources_->GetDeviceDepthStencilSurface("device");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsDeviceSurface());
    EXPECT_EQ(device->GetFormat(), desc.format);
    EXPECT_EQ(resources_->GetDepthStencilSurface(nullptr, 1, 1, 75, 0, 0, false, true), nullptr);
    CSurfaceWrapper* back = resources_->GetBackBufferSurface("back");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsBackBuffer());
    EXPECT_EQ(back->GetWidth(), 64);
    // The list type is spelled out because the four pointers have different classes. The compiler
    // can't deduce a common type from them, but each converts to the shared base.
    for (CGraphicWrapper* w : std::initializer_list<CGraphicWrapper*>{depth, screen, device, back}) w->Release();
}

TEST_F(ResourceManagerTest, SurfacesTakeTheirSizeFromTheirFileOrAreBlank)
{
    // The .tga name finds Button.png, as extensions don't count in the index. A size of 0 x 0
    // means that the surface takes the picture's own 300 x 200.
    CSurfaceWrapper* file = resources_->GetSurface("gfx/ui/button.tga", 0, 0, 21, 2, true, false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsLoaded());
    EXPECT_TRUE(file->IsFromFile());
    EXPECT_EQ(file->GetWidth(), 300);
    EXPECT_EQ(file->GetHeight(), 200);
    // Unindexed: nothing without a size, a blank surface under the raw name with one.
    EXPECT_EQ(resources_->GetSurface("Scratch", -1, -1, 21, 2, true, false), nullptr);
    // The same unknown name now succeeds because a size is given. The wrapper then has no file
    // behind it, and the raw name serves as its path and key.
    CSurfaceWrapper* blank = resources_->GetSurface("Scratch", 16, 8, 21, 2, true, false);
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->IsFromFile());
    EXPECT_EQ(blank->GetImageInfo().resourceType, 1);
    EXPECT_EQ(blank->GetPath(), "Scratch");
    // A surface whose source file has gone fails before the device is touched.
    std::filesystem::remove(gfx_ / "Models" / "skin.png");
    CSurfaceWrapper* gone = nullptr;
    EXPECT_EQ(manager_->CreateSurface(Gfx("Models/skin.png").c_str(), 0, 0, 21, &gone, false, 2, 0, 0, nullptr), E_FAIL);
    EXPECT_EQ(gone, nullptr);
    file->Release();
    blank->Release();
}

TEST_F(ResourceManagerTest, MaintenanceFreesOnlyWhatTheCacheAloneHolds)
{
    CTextureWrapper* held = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1);
    CTextureWrapper* loose = resources_->GetTexture("Gfx/UI/Mips.dds", true, false, false, -1);
    CSpriteWrapper* sprite = resources_->GetSprite("sprite", false);
    ASSERT_TRUE(held && loose && sprite);
    EXPECT_TRUE(sprite->IsLoaded());
    // After these two releases the cache holds the last reference to both objects, while held
    // still has a second one. That difference decides what maintenance may free. The local
    // pointers no longer own anything.
    loose->Release();
    sprite->Release();
    const size_t before = resources_->GetCachedCount();
    resources_->DoMaintenance();
    EXPECT_TRUE(held->IsLoaded());
    // Just one entry goes although two objects were unused. The sprite is dropped from the cache,
    // while the file texture keeps its entry because it can be loaded again from its path.
    EXPECT_EQ(resources_->GetCachedCount(), before - 1);   // the sprite went
    // Creation is not allowed here, so a non-null result has to come from the entry that survived.
    // The old pointer serves for comparison and is not used to reach the object.
    CTextureWrapper* again = resources_->GetTexture("Gfx/UI/Mips.dds", false, false, false, -1);
    ASSERT_EQ(again, loose);   // still cached, reloaded by the Get (here at once, on the device thread)
    EXPECT_TRUE(again->IsLoaded());
    again->Release();
    held->Release();
}

TEST_F(ResourceManagerTest, ShutDownReportsWhatOthersStillHold)
{
    CTextureWrapper* held = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1);
    CVertexBufferWrapper* vb = resources_->GetVertexBuffer("quads", 256, 1, 0, true, false);
    CCubeTextureWrapper* cube = resources_->GetGeneratedCubeTexture("sky", 16, 1, 21, 1, true, false);
    ASSERT_TRUE(held && vb && cube);
    // With this release the cache alone holds the vertex buffer, so the shut-down frees it without
    // a line in the log. It is the counterpart to the two objects kept below.
    vb->Release();
    LogCapture log;
    DestroyResources();
    const std::string text = log.Read();
    // The count is taken without the cache's own reference, so "1 refs" means one outside holder.
    // The texture was fetched once and not released, which gives exactly that.
    EXPECT_EQ(CountOf(text, "Resource Manager leaked resource: texture wrapper: " + Gfx("UI/Button.png") + " 1 refs"), 1u);
    EXPECT_EQ(CountOf(text, "Resource Manager leaked resource: user generated cube texture wrapper: sky 1 refs"), 1u);
    EXPECT_EQ(CountOf(text, "Vert Buffer Wrapper"), 0u);
    // A wrapper outlives the manager while someone holds it. The holder's Release then returns 0
    // and ends it, so a late release after shut-down is allowed.
    EXPECT_EQ(held->Release(), 0);
    EXPECT_EQ(cube->Release(), 0);
}

TEST_F(ResourceManagerTest, ScopedUseNeverReleasesTheLastReference)
{
    // The count is followed through the test: 2 at the start, 3 after the acquire, 1 after two
    // scoped releases, and still 1 after a third one that is refused and logged.
    EXPECT_EQ(resources_->GetRefCount(), 2);
    EXPECT_EQ(AcquireResourceManager(), resources_);
    EXPECT_EQ(resources_->GetRefCount(), 3);
    ReleaseResourceManager();
    ReleaseResourceManager();
    EXPECT_EQ(resources_->GetRefCount(), 1);
    LogCapture log;
    ReleaseResourceManager();
    EXPECT_EQ(GetResourceManager(), resources_);
    EXPECT_EQ(resources_->GetRefCount(), 1);
    EXPECT_EQ(CountOf(log.Read(), "Prevented Global Resource Manager from being released too early."), 1u);
    // A direct Release on the object isn't held back as the scoped one is. It takes the count from
    // 1 to 0 and clears the global pointer, so resources_ must not be used after this.
    EXPECT_EQ(resources_->Release(), 0);
    EXPECT_EQ(GetResourceManager(), nullptr);
    // Without a manager: paths stay as they are and the folder calls fail.
    EXPECT_EQ(ResolveResourcePath("a/b.png"), "a/b.png");
    EXPECT_EQ(SetResourceBaseFolder("gfx"), E_FAIL);
    EXPECT_EQ(AddResourceFolder("x", "*.png"), E_FAIL);
    // With no manager there is nothing to drop, so this counts as success. The folder calls above
    // fail instead, because they'd have nowhere to store what they were given.
    EXPECT_EQ(InvalidateResources(), S_OK);
    // A scoped use before the shell's set-up makes one, with an empty index.
    CResourceManager* made = AcquireResourceManager();
    ASSERT_NE(made, nullptr);
    // The file does exist on disk, but the new manager was given no folders, so its index can't
    // find it. Files become known through AddResourceFolder or AddFile.
    EXPECT_EQ(made->GetTexture("Gfx/UI/Button.png", true, false, false, -1), nullptr);
    ReleaseResourceManager();
}

TEST_F(ResourceManagerTest, DeviceLossKeepsManagedTexturesAndRemakesTheOthers)
{
    CTextureWrapper* managed = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1);
    // A dynamic texture of the same file: dropped on loss, made again with a new alpha map.
    CTextureWrapper* dynamic = nullptr;
    // Made through the draw manager and not through the resource manager, so the cache doesn't
    // know this wrapper. It is left out of the two global passes, and the test has to invalidate
    // and restore it by hand.
    ASSERT_EQ(manager_->CreateTextureFromFile(Gfx("UI/Button.png").c_str(), &dynamic, true, -1, nullptr, 0, nullptr), S_OK);
    dynamic->SetCreationParameters(0, 0, -1, 0, 1, 0);
    // The creation was deferred, so this reload is the first real load and uses the parameters set
    // just before. Setting them later would have no effect on a texture already made.
    ASSERT_EQ(dynamic->Reload(), S_OK);
    CTextureWrapper* unmanaged = resources_->GetUnmanagedTexture("target", 32, 32, 1, 21, 3, true, false);
    CEffectWrapper* effect = resources_->GetEffect("Gfx/fx/objects.fx", true, false);
    CVertexBufferWrapper* still = resources_->GetVertexBuffer("static", 64, 0, 0, true, false);
    CVertexBufferWrapper* moving = resources_->GetVertexBuffer("dynamic", 64, 1, 0, true, false);
    ASSERT_TRUE(managed && unmanaged && effect && still && moving);
    ASSERT_TRUE(effect->IsLoaded());
    // Kept to show that the very same object survives the loss, not an equal one made again.
    IGFXTexture* managedObject = managed->GetGFXObject();

    // Bind the managed texture to the effect's first texture parameter.
    IGFXEffect* fx = effect->GetEffect(false);
    GFXEffectDesc desc{};
    ASSERT_EQ(fx->GetDesc(&desc), S_OK);
    IGFXEffectParameter* textureParameter = nullptr;
    // The search ends at the first texture parameter and keeps the reference GetParameter gave for
    // it. Parameters passed over are released at once, so no reference is left on them.
    for (uint32_t i = 0; i < desc.parameters && !textureParameter; ++i) {
        IGFXEffectParameter* p = fx->GetParameter(i);
        if (p && p->GetParameterType() >= 6 && p->GetParameterType() <= 10) textureParameter = p;
        else if (p) p->Release();
    }
    ASSERT_NE(textureParameter, nullptr) << "the fixture effect has a texture parameter";
    ASSERT_EQ(textureParameter->SetTexture(managedObject), S_OK);

    bx::d3d9::SimulateDeviceLoss(manager_->GetNativeDevice());
    ASSERT_EQ(InvalidateResources(), S_OK);
    // This has to happen before ResetDevice. A Direct3D 9 reset fails while resources in the
    // default pool are still alive, and the global pass doesn't reach this wrapper.
    dynamic->Invalidate();
    EXPECT_EQ(managed->GetGFXObject(), managedObject);
    EXPECT_TRUE(managed->IsLoaded());
    EXPECT_FALSE(dynamic->IsLoaded());
    EXPECT_FALSE(unmanaged->IsLoaded());
    EXPECT_TRUE(still->IsLoaded());
    EXPECT_FALSE(moving->IsLoaded());
    // The effect remembers the one texture that was bound and clears the parameter, so it holds no
    // texture during the reset. The null read back below shows the cleared state.
    EXPECT_EQ(effect->GetSavedBindingCount(), 1u);
    IGFXTexture* bound = nullptr;
    EXPECT_EQ(textureParameter->GetTexture(&bound), S_OK);
    EXPECT_EQ(bound, nullptr);

    // The order is invalidate, reset, restore. Restoring before the reset would ask a lost device
    // for new objects.
    ASSERT_EQ(renderer_->ResetDevice(), S_OK);
    ASSERT_EQ(RestoreResources(), S_OK);
    dynamic->Restore();
    EXPECT_TRUE(unmanaged->IsLoaded());
    EXPECT_TRUE(moving->IsLoaded());
    ASSERT_TRUE(dynamic->IsLoaded());
    EXPECT_FALSE(dynamic->IsOpaqueAt(At(10, 10)));
    EXPECT_TRUE(dynamic->IsOpaqueAt(At(200, 10)));
    // A render target's alpha map is empty.
    EXPECT_FALSE(unmanaged->IsOpaqueAt(At(1, 1)));
    // Restoring puts the saved texture back into the parameter and empties the list, so a second
    // loss would start from a clean list.
    EXPECT_EQ(effect->GetSavedBindingCount(), 0u);
    ASSERT_EQ(textureParameter->GetTexture(&bound), S_OK);
    ASSERT_NE(bound, nullptr);
    GFXSurfaceDesc level{};
    EXPECT_EQ(bound->GetLevelDesc(0, &level), S_OK);
    EXPECT_EQ(level.width, static_cast<uint32_t>(managed->GetWidth()));
    bound->Release();
    textureParameter->SetTexture(nullptr);
    textureParameter->Release();
    for (CGraphicWrapper* w : std::initializer_list<CGraphicWrapper*>{managed, dynamic, unmanaged, effect, still, moving})
        w->Release();
}

TEST_F(ResourceManagerTest, BuffersLayoutsAndReloadsOfLoadedWrappers)
{
    CIndexBufferWrapper* indices = resources_->GetIndexBuffer("ib", 64, true, 0, 0, true, false);
    ASSERT_NE(indices, nullptr);
    // The size is given in bytes: 64 bytes at 4 bytes for each 32-bit index make 16 elements. With
    // 16-bit indices the same buffer would hold 32.
    EXPECT_EQ(indices->GetElementCapacity(), 16);
    EXPECT_TRUE(indices->Is32Bit());
    static const GFXInputElement elements[] = {{0, 0, 3, 0, 0, 0, 1, 0}, GFX_INPUT_ELEMENT_END};
    CInputLayoutWrapper* layout = resources_->GetVertexDeclaration("decl", elements, 1, true, false);
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->IsLoaded());
    // An input layout refuses to be reloaded even when it is loaded, while the volume texture
    // below accepts it. Code that reloads wrappers of mixed kinds must expect this failure.
    EXPECT_EQ(layout->Reload(), E_FAIL);
    CVolumeTextureWrapper* volume = resources_->GetGeneratedVolumeTexture("vol", 8, 8, 4, 1, 21, 1, true, false);
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->IsLoaded());
    EXPECT_EQ(volume->GetDepth(), 4);
    EXPECT_EQ(volume->Reload(), S_OK);
    for (CGraphicWrapper* w : std::initializer_list<CGraphicWrapper*>{indices, layout, volume}) w->Release();
}

TEST_F(ResourceManagerTest, TexturePacksRegisterTheirPngMembersOnce)
{
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    const std::string zip = (dir_.path() / "ui.kvpack").string();
    {
        // The inner block matters: the writer's destructor finishes the archive, and the pack must
        // be complete on disk before LoadTexturePack opens it.
        ZipArchiveWriter writer(zip.c_str());
        ASSERT_TRUE(writer.IsOpen());
        ASSERT_TRUE(writer.AddFile(Gfx("UI/Button.png").c_str(), "a.png"));
        ASSERT_TRUE(writer.AddFile(Gfx("fx/objects.fx").c_str(), "b.txt"));
        ASSERT_TRUE(writer.AddFile(Gfx("UI/Button.png").c_str(), "c.PNG"));
    }
    EXPECT_FALSE(resources_->IsTexturePackLoaded(zip.c_str()));
    ASSERT_EQ(resources_->LoadTexturePack(zip.c_str()), S_OK);
    EXPECT_TRUE(resources_->IsTexturePackLoaded(zip.c_str()));
    // No pack is named and creation is off, so the wrapper must have been registered while the
    // pack was loading.
    CTextureWrapper* a = resources_->GetTextureFromPack("a.png", nullptr, false, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(a->GetSourcePack(), zip);
    EXPECT_TRUE(a->IsOpaqueAt(At(200, 10)));
    // The load registers members by the ending .png with its case, so c.PNG is passed over, as
    // b.txt is. It can still be reached by asking for it with its pack and with creation allowed,
    // as shown further down.
    EXPECT_EQ(resources_->GetTextureFromPack("c.PNG", nullptr, false, false), nullptr);
    // Known packs are not opened again.
    SetGlobalPackManager(nullptr);
    // There is no pack manager at this point, so success can only come from the list of packs
    // already loaded. An unknown pack fails in the same state.
    EXPECT_EQ(resources_->LoadTexturePack(zip.c_str()), S_OK);
    EXPECT_EQ(resources_->LoadTexturePack(""), E_FAIL);
    EXPECT_EQ(resources_->LoadTexturePack("nowhere.kvpack"), E_FAIL);
    // A pack member found by name, and a missing member, through GetTextureFromPack.
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    CTextureWrapper* c = resources_->GetTextureFromPack("c.PNG", zip.c_str(), true, false);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsLoaded());
    EXPECT_EQ(resources_->GetTextureFromPack("d.png", zip.c_str(), true, false), nullptr);
    a->Release();
    c->Release();
    SetGlobalPackManager(nullptr);
}

// Two screens' packs may carry different pictures under one name: each pack must keep its own.
TEST_F(ResourceManagerTest, PacksSharingAPictureNameKeepTheirOwnPictures)
{
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    const std::string field = (dir_.path() / "field.kvpack").string();
    const std::string grid = (dir_.path() / "grid.kvpack").string();
    // The pictures are 300 and 8 pixels wide, so the width alone tells which pack an entry.png
    // came from.
    for (const auto& [zip, picture] : {std::pair{field, Gfx("UI/Button.png")}, std::pair{grid, Gfx("Models/skin.png")}}) {
        ZipArchiveWriter writer(zip.c_str());
        ASSERT_TRUE(writer.IsOpen());
        ASSERT_TRUE(writer.AddFile(picture.c_str(), "entry.png"));
    }
    ASSERT_EQ(resources_->LoadTexturePack(field.c_str()), S_OK);
    ASSERT_EQ(resources_->LoadTexturePack(grid.c_str()), S_OK);
    struct Case {
        // The case refers to the path strings field and grid instead of copying them, so they must
        // live as long as the loop does.
        const std::string& pack;
        int32_t width;
    };
    CTextureWrapper* seen[2] = {};
    int n = 0;
    for (const Case& c : {Case{field, 300}, Case{grid, 8}}) {
        SCOPED_TRACE(c.pack);
        // Already registered by the pack load, and asked for again with creation allowed.
        for (bool create : {false, true}) {
            CTextureWrapper* t = resources_->GetTextureFromPack("entry.png", c.pack.c_str(), create, false);
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(t->IsLoaded());
            EXPECT_EQ(t->GetSourcePack(), c.pack);
            EXPECT_EQ(t->GetImageWidth(), c.width);
            t->Release();
            // The pointer is stored after its release and serves for the comparison of addresses
            // below. The cache's own reference keeps both wrappers alive, so the two addresses
            // can't be one memory block used twice.
            seen[n] = t;
        }
        ++n;
    }
    EXPECT_NE(seen[0], seen[1]);
    // A caller naming no pack gets the first pack's picture.
    CTextureWrapper* bare = resources_->GetTextureFromPack("entry.png", nullptr, false, false);
    ASSERT_NE(bare, nullptr);
    // Both packs have an entry.png, and field was loaded first. The order of loading therefore
    // decides who answers for a bare name.
    EXPECT_EQ(bare->GetSourcePack(), field);
    bare->Release();
    SetGlobalPackManager(nullptr);
}

// A pack the program's pack manager closes stops answering for its picture names: another loaded
// pack's picture of the name answers instead, and the closed pack counts as not loaded.
TEST_F(ResourceManagerTest, AClosedPackHandsItsPictureNamesToTheOtherPacks)
{
    ASSERT_EQ(GetResourceManager(), resources_);
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    const std::string field = (dir_.path() / "field.kvpack").string();
    const std::string grid = (dir_.path() / "grid.kvpack").string();
    {
        ZipArchiveWriter writer(field.c_str());
        ASSERT_TRUE(writer.AddFile(Gfx("UI/Button.png").c_str(), "entry.png"));
        // This name exists in the first pack alone, so closing that pack leaves no other to answer
        // for it. The shared entry.png covers the opposite case.
        ASSERT_TRUE(writer.AddFile(Gfx("UI/Button.png").c_str(), "only.png"));
    }
    {
        ZipArchiveWriter writer(grid.c_str());
        ASSERT_TRUE(writer.AddFile(Gfx("Models/skin.png").c_str(), "entry.png"));
    }
    ASSERT_EQ(resources_->LoadTexturePack(field.c_str()), S_OK);
    ASSERT_EQ(resources_->LoadTexturePack(grid.c_str()), S_OK);
    // Asks with creation off, so it reports what is registered and doesn't change it. The
    // reference is given back before returning, and a name nobody answers for gives an empty
    // string.
    const auto bareSource = [&](const char* name) {
        CTextureWrapper* t = resources_->GetTextureFromPack(name, nullptr, false, false);
        const std::string source = t ? t->GetSourcePack() : std::string();
        if (t) t->Release();
        return source;
    };
    EXPECT_EQ(bareSource("entry.png"), field);
    EXPECT_EQ(bareSource("only.png"), field);

    // The pack is closed through the pack manager, not through the resource manager. The checks
    // below show that the resource manager follows by itself and drops the pack from its loaded
    // list.
    ASSERT_TRUE(packs->ClosePack(field.c_str()));
    EXPECT_FALSE(resources_->IsTexturePackLoaded(field.c_str()));
    EXPECT_TRUE(resources_->IsTexturePackLoaded(grid.c_str()));
    EXPECT_EQ(bareSource("entry.png"), grid);
    EXPECT_EQ(bareSource("only.png"), "");
    // Loaded again, the pack's pictures are found again; the name it had given away stays given.
    ASSERT_EQ(resources_->LoadTexturePack(field.c_str()), S_OK);
    EXPECT_EQ(bareSource("only.png"), field);
    // Loading field again doesn't take the shared name back from grid. The answer for a bare name
    // can thus differ from the first load order once a pack has been closed and reopened.
    EXPECT_EQ(bareSource("entry.png"), grid);
    SetGlobalPackManager(nullptr);
}

TEST_F(ResourceManagerTest, ModelHierarchiesLoadWithMaterialTexturesAndTangentFrames)
{
    // Maps the material name to slot 2. This must be done before the model is loaded, because the
    // load uses the mapping to choose where the texture goes.
    RegisterMaterialName("SKIN", 2);
    ASSERT_EQ(InitializeAnimationManager(), S_OK);
    LogCapture log;
    CFrameHierarchyWrapper* model = resources_->GetFrameHierarchy("Gfx\\Models\\two_meshes.x", true, true, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsLoaded());
    // The tests supply their own hierarchy class, so the cast gives access to what it records: the
    // palette it got, the order of the set-up steps and the root frame.
    auto* standIn = static_cast<bxtest::StandInHierarchy*>(model);
    EXPECT_NE(standIn->palette, nullptr);   // animated: the animation manager's palette
    // The order of the calls is checked along with their presence: bones first, then the texture
    // maps, then the frames.
    EXPECT_EQ(standIn->steps, (std::vector<std::string>{"bones", "maps", "frames"}));

    // The material texture was asked for as "<folder>/skin.png" and stored in slot 2.
    CTextureWrapper* skin = resources_->GetTexture("Gfx/Models/skin.png", false, false, false, -1);
    ASSERT_NE(skin, nullptr) << log.Read();
    IGFXTransformFrame* neck = standIn->root->FindFrame("Neck");
    ASSERT_NE(neck, nullptr);
    IGFXMeshContainer* container = neck->GetMeshContainer();
    ASSERT_NE(container, nullptr);
    // Slot 2 must hold the very wrapper that the cache returns. The cast converts to the base
    // interface first, so that the two addresses can be compared.
    EXPECT_EQ(container->GetChannelObject3(2, false), static_cast<ICoreUnknown*>(skin));
    IGFXMesh* mesh = container->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // The fifth element starts at byte 44, and the 12 bytes left up to 56 fit three floats. Five
    // elements together show that the mesh was rebuilt with the tangent data added.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 56u);
    EXPECT_EQ(mesh->GetOptions() & 1u, 0u);   // 16-bit indices, as before
    GFXInputElement* elements = nullptr;
    // The return value is the number of elements, 5, and not a status code. The array belongs to
    // the caller, who frees it with delete[].
    ASSERT_EQ(mesh->GetDeclaration(&elements), 5);
    EXPECT_EQ(elements[3].usage, GFXDU_TANGENT);
    EXPECT_EQ(elements[4].offset, 44);
    delete[] elements;
    uint32_t ranges = 0;
    // The table is read in two steps: a null pointer asks for the number of ranges, and the second
    // call fills an array of that size.
    mesh->GetAttributeTable(nullptr, &ranges);
    std::vector<GFXAttributeRange> table(ranges);
    ASSERT_EQ(mesh->GetAttributeTable(table.data(), &ranges), S_OK);
    for (uint32_t k = 0; k < ranges; ++k) EXPECT_EQ(table[k].attribId, k);
    mesh->Release();
    container->Release();
    neck->Release();
    skin->Release();
    model->Release();

    // A model file that cannot be read leaves its wrapper unloaded.
    bxtest::SetSceneStandInsAvailable(true);
    std::filesystem::remove(gfx_ / "Models" / "two_meshes.x");
    CFrameHierarchyWrapper* fresh = nullptr;
    EXPECT_EQ(manager_->CreateFrameHierarchy(Gfx("Models/two_meshes.x").c_str(), 0, nullptr, &fresh, false, 0, 0,
                                             nullptr),
              S_OK);
    ASSERT_NE(fresh, nullptr);
    // Creation returned S_OK although the model file is gone. The result tells that a wrapper was
    // made, and IsLoaded tells whether it has a model, so callers need to check both.
    EXPECT_FALSE(fresh->IsLoaded());
    fresh->Release();
}

// A mesh the tangent pass cannot rebuild (its texture coordinate is one float, too short to read
// s and t) stays, and is drawn, as it is: subset m is the faces of range m, as in a rebuilt mesh,
// not the faces whose material id happens to be m.
TEST_F(ResourceManagerTest, AMeshTheTangentPassCannotRebuildKeepsItsSubsetsInTableOrder)
{
    const GFXInputElement elements[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
                                        {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 1, 0},
                                        {GFXDU_TEXCOORD, 0, GFXEF_FLOAT1, 0, 24, 0, 1, 0},
                                        GFX_INPUT_ELEMENT_END};
    IGFXMesh* mesh = nullptr;
    ASSERT_EQ(renderer_->CreateMesh(3, 9, 0x40000, elements, &mesh), S_OK);
    // Position and normal take 12 bytes each and the single texture coordinate 4, which makes 28.
    // The vertex loop below relies on this size for its offsets.
    ASSERT_EQ(mesh->GetNumBytesPerVertex(), 28u);
    void* vertices = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(GFXMAP_WRITE, &vertices), S_OK);
    for (uint32_t i = 0; i < 9; ++i) {
        // Three separate triangles, each moved 2 to the right of the one before. Vertex 4, for
        // example, is corner 1 of triangle 1: x = 1 * 2 + 1 = 3 and y = 0. The other floats are
        // the normal (0, 0, -1) and the one texture coordinate.
        const float vertex[7] = {float(i / 3) * 2 + float(i % 3 == 1), float(i % 3 == 2), 0, 0, 0, -1, 0.5f};
        std::memcpy(static_cast<char*>(vertices) + i * 28, vertex, sizeof vertex);
    }
    mesh->UnlockVertexBuffer();
    void* indices = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_WRITE, &indices), S_OK);
    // Each index equals its own position, so a face that was moved later would show up at once in
    // the check at the end.
    for (uint16_t i = 0; i < 9; ++i) static_cast<uint16_t*>(indices)[i] = i;
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(GFXMAP_WRITE, &attributes), S_OK);
    // The ids are neither zero-based nor consecutive. A subset number taken for a material id
    // would therefore find no faces, which makes the two readings easy to tell apart.
    for (DWORD face = 0; face < 3; ++face) attributes[face] = face == 0 ? 4 : 8;   // material ids 4, 8, 8
    mesh->UnlockAttributeBuffer();
    std::vector<DWORD> adjacency(9);
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), S_OK);
    ASSERT_EQ(mesh->OptimizeInplace(2, adjacency.data(), nullptr, nullptr, nullptr), S_OK);
    IGFXMeshContainer* container = nullptr;
    ASSERT_EQ(renderer_->CreateMeshContainer(&container), S_OK);
    container->SetMesh(mesh);

    // Called directly, without loading a model, so that the outcome depends on this mesh alone.
    manager_->RebuildWithTangentFrames(container, mesh);
    IGFXMesh* kept = container->GetMesh();
    // The container still holds the same mesh, not a copy. GetMesh added a reference, which is
    // given back at the end.
    EXPECT_EQ(kept, mesh);
    uint32_t count = 0;
    mesh->GetAttributeTable(nullptr, &count);
    std::vector<GFXAttributeRange> table(count);
    ASSERT_EQ(mesh->GetAttributeTable(table.data(), &count), S_OK);
    ASSERT_EQ(count, 2u);
    struct Range {
        uint32_t id, faceStart, faceCount;
    };
    // Id 4 covered face 0 and id 8 covered faces 1 and 2. The ranges keep their faces, and the ids
    // become the positions in the table: 4 turns into 0 and 8 into 1.
    const Range expected[] = {{0, 0, 1}, {1, 1, 2}};
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(table[k].attribId, expected[k].id) << k;
        EXPECT_EQ(table[k].faceStart, expected[k].faceStart) << k;
        EXPECT_EQ(table[k].faceCount, expected[k].faceCount) << k;
    }
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &indices), S_OK);   // the faces themselves stay in place
    for (uint16_t i = 0; i < 9; ++i) EXPECT_EQ(static_cast<uint16_t*>(indices)[i], i);
    mesh->UnlockIndexBuffer();
    if (kept) kept->Release();
    container->Release();
    mesh->Release();
}

TEST_F(ResourceManagerTest, AlphaMapsOfCompressedAndSixteenBitFiles)
{
    struct Case {
        const char* file;
        bool opaque00, opaque10;
    };
    for (const Case& c : {Case{"dxt1.dds", false, false}, Case{"dxt3.dds", true, false}, Case{"argb4444.dds", true, true},
                          Case{"argb.dds", false, true}}) {
        const std::string path = bxtest::fixture("engine/render/fixtures/texture-corpus").append(c.file).string();
        CTextureWrapper* t = nullptr;
        // The path goes straight to the draw manager, so the file needs no index entry. The load
        // isn't deferred, and the alpha map can be read right after it. The value -3 asks for the
        // file's own levels.
        ASSERT_EQ(manager_->CreateTextureFromFile(path.c_str(), &t, false, -3, nullptr, 0, nullptr), S_OK) << c.file;
        EXPECT_EQ(t->IsOpaqueAt(At(0, 0)), c.opaque00) << c.file;
        EXPECT_EQ(t->IsOpaqueAt(At(1, 0)), c.opaque10) << c.file;
        t->Release();
    }
}

// Calls ReadAlphaMap on bytes in memory, so it needs neither a device nor the fixture.
TEST(TextureAlphaMap, FormatsWithAndWithoutAlphaAndCompressedBlocks)
{
    uint8_t map[16];
    // 16-bit A4R4G4B4: alpha nibble 0x8 -> 136; pitch wider than the row.
    const uint8_t argb4444[] = {0x00, 0x80, 0x00, 0xF0, 0xEE, 0xEE};
    // Pixels are stored low byte first, so 0x00, 0x80 reads as 0x8000 with alpha 8, and 8 * 17 =
    // 136. The next pixel has alpha 15, which gives 255. A row uses 4 of the 6 bytes of pitch, and
    // the two 0xEE bytes are padding that must be skipped.
    ASSERT_TRUE(ReadAlphaMap(26, argb4444, 6, 2, 1, map));
    EXPECT_EQ(map[0], 136);
    EXPECT_EQ(map[1], 255);
    const uint8_t xrgb[] = {1, 2, 3, 0};
    ASSERT_TRUE(ReadAlphaMap(22, xrgb, 4, 1, 1, map));
    // The fourth byte is 0, but this format has no alpha, so the byte is ignored and the pixel
    // counts as fully opaque.
    EXPECT_EQ(map[0], 255);
    // DXT5: alpha end points 255 and 0, every index 1 (= 0) except texel 0 (index 0 = 255).
    uint8_t dxt5[16] = {255, 0};
    uint64_t bits = 0;
    // Each texel has a 3-bit index, so texel i starts at bit 3 * i. The 16 indices fill 48 bits,
    // which the next line stores as 6 bytes, lowest first, after the two end points.
    for (int i = 1; i < 16; ++i) bits |= 1ull << (3 * i);
    for (int i = 0; i < 6; ++i) dxt5[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
    ASSERT_TRUE(ReadAlphaMap(static_cast<int32_t>(0x35545844), dxt5, 16, 4, 4, map));
    EXPECT_EQ(map[0], 255);
    EXPECT_EQ(map[5], 0);
    // DXT3: explicit nibbles.
    uint8_t dxt3[16] = {0xF0};
    ASSERT_TRUE(ReadAlphaMap(static_cast<int32_t>(0x33545844), dxt3, 16, 4, 4, map));
    // In each byte the low four bits belong to the first texel. 0xF0 therefore gives texel 0 alpha
    // 0 and texel 1 alpha 15, which is widened to 255.
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 255);
    // A pitch shorter than a row is refused rather than read past.
    EXPECT_FALSE(ReadAlphaMap(21, xrgb, 2, 1, 1, map));
    // An unknown format returns false, so the caller can tell it from a picture that really has
    // alpha 0 everywhere.
    EXPECT_FALSE(ReadAlphaMap(999, xrgb, 4, 1, 1, map));
}

} // namespace
