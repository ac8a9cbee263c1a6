// The print shop's preview drawn on an offscreen device: the selected poster drawn into its
// picture, each typed character drawing it again into the same target and picture; the whole
// screen and the printing notice drawn for review; the poster printed on the default printer of
// a private cupsd with the party's colour at the name and the slogan on the paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CCustomListBox.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopTemplateWnd.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/screens/CPrintingWnd.h"
#include "game/shell/GameScreens.h"
#include "tests/engine/ui/WindowDrawFixture.h"
#include "tests/game/screens/PrintShopDrawSupport.h"
#include "tests/platform/print/PrivateCups.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

// The party colour given to the candidate. The printing test looks for it on the page, where it
// shows that the names were printed in colour.
const float kMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
// The limits are loose so that softened or converted edges of letters still count: (200, 60, 200)
// passes, (200, 110, 200) does not because of its green. Shifts bind tighter than &, so each byte
// is moved down before it is masked.
bool IsMagenta(uint32_t p) { return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) > 180; }

// Drops the page's width and height, so two results may be compared pixel by pixel only after
// their sizes are found equal.
std::vector<uint32_t> PagePixels(const std::string& pdf) { return RenderPdfPage(pdf).pixels; }

// Sets up a device, a 1024 x 768 root window and the shop under it. The shop is created but not
// shown; Open() loads its pictures and shows it, and a test that needs the screen calls that
// first.
class PrintShopPreviewTest : public WindowDrawTest {
protected:
    void SetUp() override
    {
        // The window host is in place before the base fixture starts and is taken away last in
        // TearDown(). It is a member of the fixture, so the global pointer must be cleared before
        // the fixture dies.
        MWin::SetWindowHost(&host);
        WindowDrawTest::SetUp();
        SetDebugLogPath((dir / "debug.err").string().c_str());
        // The templates and texts are loaded before the shop is created, so they are there when
        // Open() fills its list.
        LoadPrintShopContent(manager_, strings);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        root->CreateDrawRoot();
        shop = static_cast<CPrintShopWnd*>(CreatePrintShopWnd(root));
    }
    void TearDown() override
    {
        // The poster windows go while the device and the templates still exist; the base fixture
        // follows and the content is unloaded after it.
        DestroyPosterWindows();
        WindowDrawTest::TearDown();
        UnloadPrintShopContent();
        MWin::SetWindowHost(nullptr);
    }
    void Open()
    {
        shop->LoadLayout();
        // The pictures arrive through the manager's tasks, a pass at a time. The limit of 50 turns
        // a picture that never arrives into a failed test instead of an endless loop.
        for (int pass = 0; pass < 50 && !shop->IsReady(); ++pass) manager_->ExecuteTaskPass();   // the pack's pictures
        ASSERT_TRUE(shop->IsReady());
        static_cast<classEditFieldWin*>(shop)->Show();
    }
    std::string Log() { return readFile(dir / "debug.err"); }

    PrintShopHost host;
    StringTableManager strings;
    TempDir dir;
    MWin* root = nullptr;
    CPrintShopWnd* shop = nullptr;
};

TEST_F(PrintShopPreviewTest, TheSelectedPosterIsDrawnAndRedrawnForEachCharacter)
{
    Open();
    ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);
    // Comes with a reference of its own. The size is copied out and the reference given back, so
    // the pointer is not used after that.
    CPrintShopTemplate* poster = shop->GetSelectedTemplate();
    ASSERT_NE(poster, nullptr);
    const int w = poster->GetKVPackWidth(), h = poster->GetKVPackHeight();
    poster->Release();

    // The drawing before anything is typed; the first character is compared with it.
    const std::vector<uint32_t> empty = PreviewPixels(w, h);
    // One factor is widened first so that the product is worked out as size_t.
    ASSERT_EQ(empty.size(), size_t(w) * h);
    EXPECT_GT(NotWhite(empty), 0u);   // the poster's own art
    MWin* picture = shop->GetControl(CPrintShopWnd::kPreview);
    ASSERT_NE(picture->GetPainter(), nullptr);

    MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
    MWin::SetFocus(entry);
    std::vector<uint32_t> before = empty;
    for (const char* text : {"V", "o", "t", "e"}) {
        // The cast keeps a character above 127 from arriving as a negative number where char is
        // signed.
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(*text), 0);
        const std::vector<uint32_t> after = PreviewPixels(w, h);
        EXPECT_NE(after, before) << text;   // the slogan's pixels changed
        // Each drawing is compared with the one just before it, so a single redraw after the first
        // letter would not pass.
        before = after;
    }
    EXPECT_EQ(std::string(shop->GetEntryText(CPrintShopWnd::kSlogan)), "Vote");
    // Fifty more keystrokes reuse the preview's target, depth surface and picture.
    const size_t cached = GetResourceManager()->GetCachedCount();
    // With the four letters of "Vote" this makes 54 characters, well under the limit of 200 at
    // which the slogan stops growing, so all fifty are taken.
    for (int i = 0; i < 50; ++i)
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>('a' + i % 26), 0);
    // A target or picture made anew for a keystroke and kept in the cache would raise this count.
    EXPECT_EQ(GetResourceManager()->GetCachedCount(), cached);
    // The preview as drawn, for review.
    const std::string name = "PrintShopPreview_" + std::to_string(w) + "_" + std::to_string(h);
    // The preview's target is found again by its name, which contains the poster's size. The
    // lookup gives a reference that has to be released after saving.
    if (CTextureWrapper* texture = GetResourceManager()->GetUnmanagedTexture(name.c_str(), w, h, 1, 21, 3, false, false)) {
        EXPECT_EQ(renderer_->SaveTextureToFile((ShotFolder() / "preview.png").string().c_str(), texture->GetGFXObject(), 3),
                  S_OK);
        texture->Release();
    }
    EXPECT_EQ(readFile(dir / "debug.err").find("FAILED"), std::string::npos) << readFile(dir / "debug.err");
}

TEST_F(PrintShopPreviewTest, FourCandidatePicturesOf512InTheirPosesOncePerCandidate)
{
    // The default layout has every picture control; the candidate creator draws the pictures,
    // here they are only asked for.
    auto* poster = new CPrintShopTemplateWnd(root);
    poster->Initialize();
    // IsReady() waits for the pictures of the layout itself; the candidate's pictures are asked
    // for only afterwards.
    for (int pass = 0; pass < 50 && !poster->IsReady(); ++pass) manager_->ExecuteTaskPass();
    ASSERT_TRUE(poster->IsInitialized());
    // A configuration nobody has filled in is enough, because the test looks at which pictures are
    // requested and not at what they show.
    auto* config = new CCandidateConfig;
    config->AddRef();
    poster->SetCandidateContent("Ada", "Lovelace", config, kMagenta, nullptr);
    const struct {
        int32_t control;
        const char* pose;
    } pictures[] = {{CPrintShopTemplateWnd::kPortrait, "CLOSEUP"},
                    {CPrintShopTemplateWnd::kHead, "HEADONLY"},
                    {CPrintShopTemplateWnd::kBody, "BODYONLY"},
                    {CPrintShopTemplateWnd::kFullBody, "FULLBODY"}};
    std::vector<CTextureWrapper*> first;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.pose);
        MWin* control = poster->GetControl(p.control);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->GetPainter(), nullptr);
        // The candidate's picture sits in state 1 of the control's painter. The call adds a
        // reference, given back at the end of the loop.
        CTextureWrapper* picture = control->GetPainter()->GetStateTexture(1);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 512);
        EXPECT_EQ(picture->GetHeight(), 512);
        // The path carries the pose and the last name, so a picture put into the wrong control or
        // made for another candidate is noticed.
        EXPECT_NE(picture->GetPath().find(p.pose), std::string::npos) << picture->GetPath();
        EXPECT_NE(picture->GetPath().find("Lovelace"), std::string::npos) << picture->GetPath();
        // Kept without a reference, only to compare the addresses below; the poster goes on
        // holding the pictures.
        first.push_back(picture);
        picture->Release();
    }
    // The same candidate again (each keystroke fills the poster): the same pictures, nothing new.
    const size_t cached = GetResourceManager()->GetCachedCount();
    poster->SetCandidateContent("Ada", "Lovelace", config, kMagenta, nullptr);
    // The count shows that nothing was added, and the comparison of addresses below that the
    // controls still hold the same pictures.
    EXPECT_EQ(GetResourceManager()->GetCachedCount(), cached);
    for (size_t i = 0; i < first.size(); ++i) {
        CTextureWrapper* again = poster->GetControl(pictures[i].control)->GetPainter()->GetStateTexture(1);
        EXPECT_EQ(again, first[i]) << pictures[i].pose;
        // EXPECT_EQ does not end the test, so a null can get this far.
        if (again) again->Release();
    }
    poster->ClearPictures();
    // Clearing the pictures empties the state and leaves the control and its painter in place.
    EXPECT_EQ(poster->GetControl(CPrintShopTemplateWnd::kPortrait)->GetPainter()->GetStateTexture(1), nullptr);
    config->Release();
}

TEST_F(PrintShopPreviewTest, TheScreenAndTheNoticeAreDrawnForReview)
{
    Open();
    MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
    MWin::SetFocus(entry);
    for (char ch : std::string("Vote Ada"))
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
    const std::vector<uint32_t> screen = DrawWindowShot(root, 1024, 768, ShotFolder() / "screen.png");
    // Fatal, because the loop below indexes the shot by row x 1024 + column.
    ASSERT_EQ(screen.size(), size_t(1024) * 768);
    // The preview picture shows the poster inside its frame.
    const RECT preview = shop->GetControl(CPrintShopWnd::kPreview)->GetRect();
    // Counts the pixels in the frame that are not plain white. For a preview of 360 x 480 more
    // than 43200 of the 172800 must be.
    size_t shown = 0;
    for (int y = preview.top; y < preview.bottom; ++y)
        for (int x = preview.left; x < preview.right; ++x) shown += screen[size_t(y) * 1024 + x] != 0xFFFFFFu;
    EXPECT_GT(shown, size_t(preview.right - preview.left) * (preview.bottom - preview.top) / 4);

    CPrintingWnd* notice = shop->GetPrintingNotice();
    static_cast<classEditFieldWin*>(notice)->Show();
    // Showing the notice does not by itself settle the order of the windows; it has to be in front
    // to cover the screen in the shot.
    notice->BringToFront(1);
    // Compared below with the shot without the notice: more than 786432 / 50 = 15728 pixels must
    // differ.
    const std::vector<uint32_t> printing = DrawWindowShot(root, 1024, 768, ShotFolder() / "notice.png");
    notice->Hide(0);
    // The notice stands in front of the screen.
    EXPECT_GT(Differing(screen, printing, 1024, RECT{0, 0, 1024, 768}), size_t(1024) * 768 / 50);
    EXPECT_EQ(Log().find("FAILED"), std::string::npos) << Log();
}

TEST_F(PrintShopPreviewTest, TheSelectedPosterIsPrintedOnTheDefaultPrinter)
{
    PrivateCups cups;
    // Without a running print server no case below can work, so the test ends here.
    ASSERT_TRUE(cups.running());
    Open();
    ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);
    CPrintingWnd* notice = shop->GetPrintingNotice();
    ASSERT_NE(notice, nullptr);

    // No default printer: the line, and the notice hidden again.
    EXPECT_TRUE(shop->StartPrint());
    // No queue has been added yet. StartPrint() still returned true, so its result does not tell
    // that a page was printed; the log does.
    EXPECT_NE(Log().find("FAILED to print because there is no default printer"), std::string::npos) << Log();
    EXPECT_TRUE(notice->IsHiddenInTree());

    // An upright poster and a wide one, since the orientation is chosen from the shape of the
    // page. Each has a queue of its own, which keeps the outputs apart for the comparison at the
    // end.
    const struct {
        int32_t row;
        const char* queue;
        const char* orientation;
    } cases[] = {{0, "Posters", "Page Orientation: Portrait"}, {1, "Stickers", "Page Orientation: Landscape"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(cups.addQueue(c.queue));
        ASSERT_TRUE(cups.setDefault(c.queue));
        shop->GetList()->SelectById(c.row, 1);
        // The candidate's names in the party's colour, as a candidate with an appearance fills
        // them (its pictures need the candidate creator).
        CPrintShopTemplate* chosen = shop->GetSelectedTemplate();
        ASSERT_NE(chosen, nullptr);
        ASSERT_NE(chosen->GetWindow(), nullptr);
        // Filled after the row is selected, so that it is the chosen template's own window that
        // carries the names to the printer.
        chosen->GetWindow()->SetCandidateContent("Ada", "Lovelace", nullptr, kMagenta, nullptr);
        chosen->Release();
        MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
        // Nothing clears the slogan between the cases: the first poster is printed with "Win", the
        // second with "WinWin".
        for (char ch : std::string("Win"))
            MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
        // Only the lines written after this point are searched. The earlier message about the
        // missing default printer contains "FAILED" and would otherwise fail every case.
        const size_t from = Log().size();
        EXPECT_TRUE(shop->StartPrint());
        const std::string log = Log().substr(from);
        const size_t started = log.find("Printing Started");
        const size_t finished = log.find("Printing Finished");
        ASSERT_NE(started, std::string::npos) << log;
        ASSERT_NE(finished, std::string::npos) << log;
        EXPECT_LT(started, finished);
        EXPECT_NE(log.find(c.orientation), std::string::npos) << log;
        EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
        EXPECT_TRUE(notice->IsHiddenInTree());

        // The server writes its output after StartPrint() has returned, so the file must be waited
        // for before it is read.
        ASSERT_TRUE(cups.waitForOutput(c.queue));
        const std::string info = run("pdfinfo '" + cups.outputOf(c.queue) + "'");
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        // The poster's art is on the paper, the name in the party's colour.
        const std::vector<uint32_t> page = PagePixels(cups.outputOf(c.queue));
        ASSERT_FALSE(page.empty());
        // More than 4000 coloured pixels stand for the art, and of the whole page more than 200
        // must have the party's colour.
        EXPECT_GT(std::count_if(page.begin(), page.end(), [](uint32_t p) { return p != 0xFFFFFFu; }), 4000) << c.queue;
        EXPECT_GT(std::count_if(page.begin(), page.end(), IsMagenta), 200) << c.queue;
    }

    // The slogan is on the paper: the same poster printed with another slogan differs.
    ASSERT_TRUE(cups.addQueue("Slogans"));
    // The second poster is still selected, so this page differs from the one in "Stickers" by its
    // slogan, "WinWin" against "WinWinWWWWWWWW".
    ASSERT_TRUE(cups.setDefault("Slogans"));
    MWin* entry = shop->GetControl(CPrintShopWnd::kSlogan);
    for (char ch : std::string("WWWWWWWW"))
        MWin::SendMessage(entry, MWinMsg::Word(MWinMsg::Character), static_cast<unsigned char>(ch), 0);
    EXPECT_EQ(std::string(shop->GetEntryText(CPrintShopWnd::kSlogan)), "WinWinWWWWWWWW");
    const std::vector<uint32_t> before = PagePixels(cups.outputOf("Stickers"));
    EXPECT_TRUE(shop->StartPrint());
    ASSERT_TRUE(cups.waitForOutput("Slogans"));
    const std::vector<uint32_t> after = PagePixels(cups.outputOf("Slogans"));
    // The loop below walks both pages with one index and needs them equally long.
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_GT(changed, 100u);
}

}   // namespace
