// The renderer core's resource and utility tasks on an offscreen device: buffer fills and their
// retry rules, texture packs, sprites, saving textures and screenshots safely, the camera, the
// ambient colour and the animated cursor's frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/foundation/ZipArchiveWriter.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CReloadGraphicTask.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CKVPackManager.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/ResourceFixture.h"

using bxtest::CountOf;
using bxtest::LogCapture;

namespace {

namespace fs = std::filesystem;

// Drives single renderer tasks through the draw manager's queue by hand, so each test can count
// the passes a task needs. Run queues a task and executes passes until the queue drains or a limit
// stops it. A result below the limit means everything finished, while a result equal to the limit
// can also mean a task is still being retried, which Idle settles. A task left in the queue must
// be dropped with ReleaseAllTasks, or the next Run would execute and count it too. Head reads back
// the start of a file that a task wrote.
class ResourceTasksTest : public bxtest::ResourceTest {
protected:
    // Queues the task (the test's reference is dropped) and runs passes until the queue is empty
    // or the limit is reached; the number of passes run.
    int Run(CDrawManagerTask* task, int limit = 10)
    {
        // The temporary reference keeps a freshly created task alive until the queue has it. After
        // the release below, a test that still wants to ask the task something must hold its own
        // reference, taken before calling Run.
        task->AddRef();
        manager_->SetThreaded(1);
        manager_->QueueTask(task);
        task->Release();
        int passes = 0;
        // Active and pending tasks both count, so tasks queued by earlier calls also keep the loop
        // going and run in the same passes.
        while (passes < limit && manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount() > 0) {
            manager_->ExecuteTaskPass();
            ++passes;
        }
        return passes;
    }
    bool Idle() { return manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount() == 0; }

    static std::string Head(const fs::path& path, size_t n)
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(n, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(n));
        // Cut to the bytes really read, so a file shorter than n compares equal to its plain
        // content instead of carrying trailing zeros.
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    }
};

TEST_F(ResourceTasksTest, VertexFillsCompleteAlwaysIndexFillsOnlyAfterACopy)
{
    CVertexBufferWrapper* vb = resources_->GetVertexBuffer("vb", 16, 1, 0, true, false);
    ASSERT_NE(vb, nullptr);
    const float data[4] = {1, 2, 3, 4};
    EXPECT_EQ(Run(new CUpdateVertexBufferTask(data, sizeof data, nullptr, 4, vb, GFXMAP_WRITE_DISCARD, true)), 1);
    EXPECT_EQ(vb->GetVertexCount(), 4);
    IGFXBuffer* buffer = vb->GetBuffer(true);
    void* mapped = nullptr;
    ASSERT_EQ(buffer->Map(GFXMAP_READ, &mapped, true), S_OK);
    EXPECT_EQ(std::memcmp(mapped, data, sizeof data), 0);
    buffer->Unmap();
    buffer->Release();

    // Wrappers whose buffer cannot be made: the vertex fill is dropped, the index fill retried.
    auto* noVertices = new CVertexBufferWrapper;
    noVertices->AddRef();
    auto* noIndices = new CIndexBufferWrapper;
    noIndices->AddRef();
    EXPECT_EQ(Run(new CUpdateVertexBufferTask(data, sizeof data, nullptr, 0, noVertices, GFXMAP_WRITE, true)), 1);
    // Five passes at a limit of five could also be a task finishing on its last pass; the Idle
    // check that follows shows it is still queued.
    EXPECT_EQ(Run(new CUpdateIndexBufferTask(data, sizeof data, nullptr, 4, noIndices, GFXMAP_WRITE, true), 5), 5);
    EXPECT_FALSE(Idle());
    // The retried index fill is still queued with its wrapper, so the queue is emptied before the
    // releases below, which expect the test's reference to be the last one.
    manager_->ReleaseAllTasks();
    EXPECT_EQ(noVertices->Release(), 0);
    EXPECT_EQ(noIndices->Release(), 0);
    vb->Release();
}

TEST_F(ResourceTasksTest, IdentityIndicesAndTheCallersFreeFunction)
{
    CIndexBufferWrapper* ib = resources_->GetIndexBuffer("ib", 8, false, 1, 0, true, false);
    ASSERT_NE(ib, nullptr);
    auto* identity = new CUpdateIndexBufferTask(ib, 4, false, GFXMAP_WRITE, false);
    identity->AddRef();
    // Four indices at two bytes each make 8 bytes, so the false argument selects 16-bit indices;
    // the task generates the sequence 0 to 3 itself.
    EXPECT_EQ(identity->GetByteSize(), 8u);
    EXPECT_FALSE(identity->GetWait());
    const uint16_t expected[4] = {0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(identity->GetData(), expected, 8), 0);
    EXPECT_EQ(Run(identity), 1);
    EXPECT_TRUE(identity->IsDone());
    identity->Release();
    EXPECT_EQ(ib->GetIndexCount(), 4);

    // Static so that the lambda below can count without capturing it; a lambda that captures does
    // not convert to a plain function pointer.
    static int freed = 0;
    auto* block = static_cast<uint16_t*>(std::malloc(8));
    std::memcpy(block, expected, 8);
    // The block comes from malloc, so the function handed over must end in free. One call is
    // expected: none would leak the block, two would free it twice.
    Run(new CUpdateIndexBufferTask(block, 8, [](void* p) { ++freed; std::free(p); }, 4, ib, GFXMAP_WRITE, true));
    EXPECT_EQ(freed, 1);
    ib->Release();
}

TEST_F(ResourceTasksTest, TexturePackTaskRefusesToFollowOnceThePackIsLoaded)
{
    IKVPackManager* packs = nullptr;
    ASSERT_TRUE(CreatePackManager(&packs, true));
    SetGlobalPackManager(packs);
    const std::string zip = (dir_.path() / "ui.kvpack").string();
    {
        // The inner block ends the writer's life before the pack task opens the zip.
        ZipArchiveWriter writer(zip.c_str());
        ASSERT_TRUE(writer.AddFile(Gfx("UI/Button.png").c_str(), "a.png"));
    }
    int told = 0;
    auto loaded = [&told] { ++told; };
    EXPECT_EQ(Run(new CLoadTexturePack(zip.c_str(), loaded)), 1);
    EXPECT_TRUE(resources_->IsTexturePackLoaded(zip.c_str()));
    EXPECT_EQ(told, 1);

    // Attached behind a running task, a pack task for a loaded pack completes at once instead.
    struct Waiting : CDrawManagerTask {
        void Execute() override {}
    };
    auto* first = new Waiting;
    first->AddRef();
    auto* pack = new CLoadTexturePack(zip.c_str(), loaded);
    pack->AddRef();
    // The pack is already loaded, so it is not kept as a follow-up: it is marked done inside this
    // call and its callback runs, taking told from 1 to 2 without any pass.
    first->AddFollowUpTask(pack);
    EXPECT_FALSE(first->HasFollowUp());
    EXPECT_TRUE(pack->IsDone());
    EXPECT_EQ(told, 2);
    pack->Release();
    first->Release();

    // A pack that cannot be opened is retried.
    EXPECT_EQ(Run(new CLoadTexturePack("missing.kvpack", nullptr), 3), 3);
    manager_->ReleaseAllTasks();
    SetGlobalPackManager(nullptr);
}

TEST_F(ResourceTasksTest, SpriteTaskFillsTheSlot)
{
    CSpriteWrapper* sprite = nullptr;
    EXPECT_EQ(Run(new CCreateSpriteTask("frame rate", &sprite)), 1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->IsLoaded());
    // One reference belongs to the slot and is given back by the test below; the other is not the
    // test's to release.
    EXPECT_EQ(sprite->GetRefCount(), 2);
    sprite->Release();
}

TEST_F(ResourceTasksTest, SavedTexturesReplaceTheTargetOnlyWhenWrittenCompletely)
{
    // The extension is matched without regard to case, and an unknown one falls back to 3, the
    // same value as for png.
    EXPECT_EQ(CSaveTextureToFileTask::FormatOfPath("a/shot.JPG"), 1);
    EXPECT_EQ(CSaveTextureToFileTask::FormatOfPath("shot.png"), 3);
    EXPECT_EQ(CSaveTextureToFileTask::FormatOfPath("shot.xyz"), 3);
    EXPECT_EQ(CSaveTextureToFileTask::FormatOfPath("shot.Dib"), 6);

    CTextureWrapper* texture = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1);
    ASSERT_NE(texture, nullptr);
    const fs::path out = dir_.path() / "out";
    fs::create_directories(out);
    const std::string userFile = "a user's own file";
    // A neighbour with a name a temporary file might well use. It must survive the save unchanged,
    // so the task may not write its intermediate data over an existing file.
    std::ofstream(out / "Temp.JPG") << userFile;
    std::ofstream(out / "shot.JPG") << "old";

    auto* save = new CSaveTextureToFileTask(texture, (out / "shot.JPG").string().c_str());
    save->AddRef();
    EXPECT_EQ(Run(save), 1);
    EXPECT_FALSE(save->Failed());
    save->Release();
    // FF D8 is the marker every JPEG starts with, so the former content "old" has been replaced by
    // real image data.
    EXPECT_EQ(Head(out / "shot.JPG", 2), std::string("\xFF\xD8", 2));   // a JPEG now
    EXPECT_EQ(Head(out / "Temp.JPG", 100), userFile);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);   // no temporary file left behind
    // The saved file is known to the index now.
    EXPECT_EQ(resources_->Resolve((out / "shot.JPG").string().c_str()), (out / "shot.JPG").string());

    // A target that cannot be replaced stays as it was; the task says so and completes.
    fs::create_directories(out / "busy.png" / "inside");
    LogCapture log;
    // The target is a directory with another directory inside, so no file can take its place. The
    // failure ends the task in one pass instead of being retried.
    save = new CSaveTextureToFileTask(texture, (out / "busy.png").string().c_str());
    save->AddRef();
    EXPECT_EQ(Run(save), 1);
    EXPECT_TRUE(save->Failed());
    save->Release();
    EXPECT_TRUE(fs::is_directory(out / "busy.png" / "inside"));
    EXPECT_EQ(CountOf(log.Read(), "Could not save texture to"), 1u);
    // Still shot.JPG and Temp.JPG only: busy.png is a directory and is not counted, so a third
    // file would be a leftover of the failed save.
    files = 0;
    for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
    texture->Release();
}

// A picture drawn on the render thread may be asked for by its file before its save task ran: the
// load waits for the save instead of failing for good.
TEST_F(ResourceTasksTest, ALoadWaitsForTheQueuedSaveOfItsFile)
{
    CTextureWrapper* texture = resources_->GetTexture("Gfx/UI/Button.png", true, false, false, -1);
    ASSERT_NE(texture, nullptr);
    const fs::path target = dir_.path() / "Candidates" / "Portrait.png";
    // Only the folder is created; the picture itself must not exist until the save runs.
    fs::create_directories(target.parent_path());
    LogCapture log;
    auto* save = new CSaveTextureToFileTask(texture, target.string().c_str());
    save->AddRef();
    // The task has not been queued yet: constructing it is enough to announce its target file.
    EXPECT_TRUE(IsTextureFileBeingSaved(target.string()));
    EXPECT_FALSE(IsTextureFileBeingSaved((dir_.path() / "Candidates" / "Other.png").string()));
    // Asked for by its index name before the file exists, the picture is not reported missing.
    EXPECT_TRUE(IsIndexNameBeingSaved("Candidates\\Portrait.png"));
    EXPECT_FALSE(IsIndexNameBeingSaved("Candidates\\Other.png"));
    EXPECT_FALSE(IsIndexNameBeingSaved("trait.png")) << "only whole folder or file names match";
    // Both lookups return null; the pending save only changes whether the miss is logged, as the
    // two counts below show.
    EXPECT_EQ(resources_->GetTexture("Candidates\\Portrait.png", true, false, true, -1), nullptr);
    EXPECT_EQ(resources_->GetTexture("Candidates\\Other.png", true, false, true, -1), nullptr);
    EXPECT_EQ(CountOf(log.Read(), "Portrait.png not found in the resource index"), 0u);
    EXPECT_EQ(CountOf(log.Read(), "Other.png not found in the resource index"), 1u);

    CTextureWrapper* portrait = nullptr;
    // The wrapper can be created while its file is still absent; loading is left to the task
    // below.
    ASSERT_TRUE(SUCCEEDED(manager_->CreateTextureFromFile(target.string().c_str(), &portrait, true, -1, nullptr, 0, nullptr)));
    ASSERT_NE(portrait, nullptr);
    auto* load = new CReloadGraphicTask(portrait);
    EXPECT_EQ(Run(load, 3), 3);
    EXPECT_FALSE(Idle()) << "the load gave up before the save";
    EXPECT_FALSE(portrait->IsLoaded());
    // Waiting must not set the failed state, or the picture would stay unloaded even after its
    // file had been written.
    EXPECT_FALSE(portrait->HasLoadFailed());

    // The waiting load is still queued, so this call runs both tasks. The number of passes is left
    // unchecked, since it depends on which of the two goes first.
    Run(save);
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(save->Failed());
    EXPECT_TRUE(portrait->IsLoaded());
    // The announcement ends when the save completes, not when the task is destroyed: the test
    // still holds its reference here.
    EXPECT_FALSE(IsTextureFileBeingSaved(target.string()));
    EXPECT_FALSE(IsIndexNameBeingSaved("Candidates\\Portrait.png"));
    EXPECT_EQ(CountOf(log.Read(), "Could not load graphic resource"), 0u);
    save->Release();

    // With no save to come a missing file fails at once, and says so.
    CTextureWrapper* missing = nullptr;
    ASSERT_TRUE(SUCCEEDED(manager_->CreateTextureFromFile((dir_.path() / "Candidates" / "Other.png").string().c_str(),
                                                          &missing, true, -1, nullptr, 0, nullptr)));
    EXPECT_EQ(Run(new CReloadGraphicTask(missing)), 1);
    EXPECT_TRUE(missing->HasLoadFailed());
    // The capture spans the whole test and the count was 0 before, so this one message comes from
    // the missing file.
    EXPECT_EQ(CountOf(log.Read(), "Could not load graphic resource"), 1u);
    missing->Release();
    portrait->Release();
    texture->Release();
}

TEST_F(ResourceTasksTest, ScreenshotsAreSavedInEveryFormatAndGiveUpWhenTheyCannot)
{
    struct Case {
        const char* name;
        int32_t format;
    };
    for (const Case& c : {Case{"shot.png", 3}, Case{"shot.jpg", 1}, Case{"shot.bmp", 0}, Case{"shot.tga", 2},
                          Case{"shot.dib", 6}}) {
        const std::string path = (dir_.path() / c.name).string();
        // The format is passed separately and not taken from the path, so each case has to name a
        // matching pair.
        auto* shot = new CScreenShotTask(path.c_str(), c.format);
        shot->AddRef();
        EXPECT_EQ(Run(shot), 1) << c.name;
        EXPECT_FALSE(shot->Failed());
        shot->Release();
        // Reading the file back shows that it decodes as an image and that the size is the same in
        // every format.
        GFXImageInfo info{};
        ASSERT_EQ(renderer_->GetImageInfoFromFile(path.c_str(), &info), S_OK) << c.name;
        EXPECT_EQ(info.width, 64u);
        EXPECT_EQ(info.height, 48u);
    }

    LogCapture log;
    const std::string nowhere = (dir_.path() / "no" / "such" / "shot.png").string();
    auto* shot = new CScreenShotTask(nowhere.c_str(), 3);
    shot->AddRef();
    // The limit lies above kMaxPasses, so stopping at exactly kMaxPasses proves that the task gave
    // up by itself.
    EXPECT_EQ(Run(shot, CScreenShotTask::kMaxPasses + 5), CScreenShotTask::kMaxPasses);
    EXPECT_TRUE(shot->Failed());
    EXPECT_TRUE(Idle());
    shot->Release();
    const std::string text = log.Read();
    // Each pass fails, yet the message appears once, so retries do not flood the log.
    EXPECT_EQ(CountOf(text, "DrawManager::CreateScreenShotImage FAILED to save surface to file"), 1u);
    EXPECT_EQ(CountOf(text, "gave up on " + nowhere), 1u);
}

TEST_F(ResourceTasksTest, CursorTaskCopiesTheFrameAndWaitsForItsImage)
{
    WriteImage(gfx_ / "UI" / "Cursor.png", 128, 32, 1, 3);
    resources_->AddFile(Gfx("UI/Cursor.png").c_str(), true);
    CTextureWrapper* image = resources_->GetTexture("Gfx/UI/Cursor.png", true, false, false, 1);
    CSurfaceWrapper* cursor = resources_->GetSurface("cursor", 32, 32, 21, 2, true, false);
    ASSERT_TRUE(image && cursor);
    ASSERT_TRUE(image->IsLoaded() && cursor->IsLoaded());

    auto* task = new CUpdateMouseCursorImageTask(image, cursor, 3, 4, 1, 2);
    task->AddRef();
    EXPECT_STREQ(task->GetName(), "Unknown DrawManagerTask");
    EXPECT_EQ(Run(task), 1);
    // Four frames across 128 pixels are 32 wide each and are counted from one, so frame 3 starts
    // at (3 - 1) * 32 = 64 and ends at 96.
    EXPECT_EQ(task->GetSourceRect().left, 64);
    EXPECT_EQ(task->GetSourceRect().right, 96);
    EXPECT_EQ(task->GetSourceRect().bottom, 32);
    task->Release();
    IGFXSurface* surface = cursor->GetSurface(true);
    GFXLockedRect locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, GFXMAP_READ), S_OK);
    const auto* row = static_cast<const uint8_t*>(locked.bits);
    EXPECT_EQ(row[0], 64);        // the blue channel holds the image's x
    // Pixels take four bytes with blue first, so this is the last pixel of the row: 64 + 31 = 95.
    EXPECT_EQ(row[4 * 31], 95);
    surface->UnlockRect();
    surface->Release();

    // An image that has not loaded yet: the task waits.
    image->ReleaseObject();
    EXPECT_EQ(Run(new CUpdateMouseCursorImageTask(image, cursor, 1, 4, 0, 0), 3), 3);
    manager_->ReleaseAllTasks();
    image->Release();
    cursor->Release();
}

TEST_F(ResourceTasksTest, TileUpdatesShiftAndRecolourTheWrittenVertices)
{
    // Room for three vertices of ten floats, 40 bytes each.
    CVertexBufferWrapper* tiles = resources_->GetVertexBuffer("tiles", 3 * 40, 1, 0, true, false);
    ASSERT_NE(tiles, nullptr);
    // Each float becomes v * 10 + f, so a value read back tells which vertex and field it came
    // from: 12 is field 2 of vertex 1.
    float vertices[3][10];
    for (int v = 0; v < 3; ++v)
        for (int f = 0; f < 10; ++f) vertices[v][f] = static_cast<float>(v * 10 + f);
    // Only two of the three vertices written: the third stays as it is.
    ASSERT_EQ(Run(new CUpdateVertexBufferTask(vertices, sizeof vertices, nullptr, 2, tiles, GFXMAP_WRITE, true)), 1);

    auto* idle = new CUpdateTextureTilesTask(tiles);   // neither change: stays queued
    EXPECT_EQ(Run(idle, 3), 3);
    manager_->ReleaseAllTasks();
    auto* update = new CUpdateTextureTilesTask(tiles);
    update->SetOffset(5, 3);
    update->SetColors(0.5f, 0.25f, 1.0f, 0.0f, true);
    EXPECT_EQ(Run(update), 1);

    IGFXBuffer* buffer = tiles->GetBuffer(true);
    void* mapped = nullptr;
    ASSERT_EQ(buffer->Map(GFXMAP_READ, &mapped, true), S_OK);
    float read[3][10];
    std::memcpy(read, mapped, sizeof read);
    buffer->Unmap();
    buffer->Release();
    EXPECT_FLOAT_EQ(read[0][0], 5.0f);
    // y was 1 and moves by 3. Fields 0 and 1 take the offset and 4 to 7 the colour; the others
    // checked keep their values.
    EXPECT_FLOAT_EQ(read[0][1], 4.0f);
    EXPECT_FLOAT_EQ(read[1][0], 15.0f);
    EXPECT_FLOAT_EQ(read[1][2], 12.0f);   // z untouched
    EXPECT_FLOAT_EQ(read[1][4], 0.5f);
    EXPECT_FLOAT_EQ(read[1][7], 0.0f);
    EXPECT_FLOAT_EQ(read[1][8], 18.0f);   // u untouched
    // The fill declared only two vertices written, so the third keeps its 20 and 24 although the
    // buffer has room for it.
    EXPECT_FLOAT_EQ(read[2][0], 20.0f);
    EXPECT_FLOAT_EQ(read[2][4], 24.0f);

    // Tiles without written vertices wait.
    CVertexBufferWrapper* empty = resources_->GetVertexBuffer("empty", 40, 1, 0, true, false);
    // The buffer exists, but nothing has been filled in, so even a task with an offset set has to
    // wait.
    auto* waiting = new CUpdateTextureTilesTask(empty);
    waiting->SetOffset(1, 1);
    EXPECT_EQ(Run(waiting, 3), 3);
    manager_->ReleaseAllTasks();
    empty->Release();
    tiles->Release();
}

TEST_F(ResourceTasksTest, CameraAndAmbientColour)
{
    D3DXMATRIX view, projection;
    D3DXMatrixTranslation(&view, 1, 2, 3);
    D3DXMatrixScaling(&projection, 2, 2, 2);
    // Each matrix is passed as a pointer to its first element, from which its 16 floats follow in
    // row order.
    EXPECT_EQ(Run(new CCameraSetViewTask(&view._11, &projection._11)), 1);
    D3DXMATRIX read;
    ASSERT_EQ(renderer_->GetTransform(GFXTS_VIEW, &read), S_OK);
    // A D3DX translation sits in the fourth row, so _42 holds the y offset of 2.
    EXPECT_FLOAT_EQ(read._42, 2.0f);
    ASSERT_EQ(renderer_->GetTransform(GFXTS_PROJECTION, &read), S_OK);
    EXPECT_FLOAT_EQ(read._11, 2.0f);
    EXPECT_EQ(Run(new CUpdateAmbientColorTask(0xFF102030u)), 1);
}

} // namespace
