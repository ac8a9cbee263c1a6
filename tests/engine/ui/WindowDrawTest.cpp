// Windows and their nodes drawn offscreen and read back: a tree with later children above, a
// move, dimming; pictures texel for texel, framed corners at three sizes, tiled, cropped,
// mirrored and rotated looks; text inside its rectangle with shadow and outline; the control
// nodes' extra drawing.
#include "tests/engine/ui/WindowDrawFixture.h"

#include <cmath>

#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/ResourceTasks.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CDialControlNode.h"
#include "engine/ui/CEntryFieldNode.h"
#include "engine/ui/CFormattedTextWinNode.h"
#include "engine/ui/CListBoxNode.h"
#include "engine/ui/CSlideShowFrameNode.h"
#include "engine/ui/CSliderNode.h"
#include "engine/ui/CUpdateDynamicFontTask.h"

namespace bxtest {
namespace {

// Colours are 0xRRGGBB without an alpha byte. Texel values are masked with 0xFFFFFF before they
// are compared, to bring them to the same 24 bits.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kBlack = 0;

// The tolerance holds for each of the three low bytes separately and is inclusive: with 2,
// 0x006699 matches 0x02679B but not 0x036699. Bits 24 and up are ignored.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

TEST_F(WindowDrawTest, TreeOfWindowsLaterChildrenAboveMovesAndDimming)
{
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    Picture(root, "blue");
    MWin* a = Window(root, 10, 10, 30, 30);
    Picture(a, "red");
    // Covers pixels 30 to 59 on both axes and a covers 10 to 39, so they share 30 to 39. The probe
    // at (35, 35) therefore tells which sibling was drawn last.
    MWin* b = Window(root, 30, 30, 30, 30);
    Picture(b, "green");
    // Positions are relative to the parent: 10 + 2 puts this window at screen pixels 12 to 17,
    // around the probe at (14, 14).
    MWin* inner = Window(a, 2, 2, 6, 6);   // a child of a, drawn above a but below b
    Picture(inner, "yellow");
    MWin* hidden = Window(root, 70, 10, 20, 20);
    Picture(hidden, "red");
    hidden->Hide(0);
    DrawWindows();
    EXPECT_EQ(At(20, 20), kRed);
    EXPECT_EQ(At(35, 35), kGreen);   // b over a
    EXPECT_EQ(At(14, 14), kYellow);
    EXPECT_EQ(At(75, 15), kBlue);    // hidden: not drawn
    EXPECT_EQ(At(100, 80), kBlue);
    EXPECT_EQ(At(9, 20), kBlue);     // the rectangle exactly
    EXPECT_EQ(At(10, 20), kRed);
    EXPECT_EQ(At(39, 20), kRed);
    EXPECT_EQ(At(40, 20), kBlue);

    // a now covers x 70 to 99 and y 50 to 79, and its child starts at (72, 52), which puts the
    // probe (73, 53) just inside the child.
    a->SetPosition(70, 50);
    b->SetDisabled(1, 1);   // no disabled picture: drawn at alpha 102
    DrawWindows();
    EXPECT_EQ(At(20, 20), kBlue);
    EXPECT_EQ(At(80, 60), kRed);
    EXPECT_EQ(At(73, 53), kYellow);   // the child moved with it
    // Alpha 102 is 0.4 of 255: green gives 255 * 0.4 = 102 (0x66) and the blue behind it 255 * 0.6
    // = 153 (0x99). The tolerance absorbs blending and rounding differences.
    EXPECT_TRUE(Near(At(45, 45), 0x006699, 2)) << std::hex << At(45, 45);

    b->SetDisabled(0, 1);
    hidden->Show();
    DrawWindows();
    EXPECT_EQ(At(45, 45), kGreen);
    EXPECT_EQ(At(75, 15), kRed);
}

TEST_F(WindowDrawTest, PicturesLandTexelForTexelAndFramesKeepTheirCorners)
{
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    MWin* own = Window(root, 5, 60, 8, 6);
    Picture(own, "checker");
    CTexturePainter::ImageLayout framed;
    // Insets of 4 on all four sides. The corner checks below read texels 0 to 3 and 8 to 11 of the
    // picture, so changing an inset means changing those offsets too.
    framed.values[0] = framed.values[1] = framed.values[2] = framed.values[3] = 4;
    framed.values[4] = 1;   // framed, stretched middle
    // Sizes 12x12, 20x16 and 40x30. Corners must stay 4x4 pixels in each of them, and only the
    // part between the corners may grow.
    const RECT sizes[3] = {{2, 2, 14, 14}, {20, 2, 40, 18}, {50, 2, 90, 32}};
    for (const RECT& r : sizes) Picture(Window(root, r.left, r.top, r.right - r.left, r.bottom - r.top), "frame", &framed);
    DrawWindows();

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(5 + x, 60 + y), Texel(x, y) & 0xFFFFFF) << x << "," << y;
    for (const RECT& r : sizes) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(At(r.left + x, r.top + y), Texel(x, y) & 0xFFFFFF) << r.left;
                // Right and bottom corners are measured back from the far edge. For the second
                // rectangle, right is 40, so pixel 36 must show texel 8 and pixel 39 texel 11. The
                // stretched middle is not compared.
                EXPECT_EQ(At(r.right - 4 + x, r.top + y), Texel(8 + x, y) & 0xFFFFFF) << r.left;
                EXPECT_EQ(At(r.left + x, r.bottom - 4 + y), Texel(x, 8 + y) & 0xFFFFFF) << r.left;
                EXPECT_EQ(At(r.right - 4 + x, r.bottom - 4 + y), Texel(8 + x, 8 + y) & 0xFFFFFF) << r.left;
            }
    }
}

TEST_F(WindowDrawTest, TiledCroppedMirroredAndRotatedLooks)
{
    const int32_t noInsets[4] = {0, 0, 0, 0};
    // 20 pixels over an 8 texel picture make two and a half repeats, so the last column, x = 19,
    // must show texel 3.
    CMWinNode* tiled = StateNode(new CMWinNode, "square", RECT{0, 0, 20, 8}, noInsets, 0.0f, 0x4);
    // Half as wide as the picture: the left four texels must appear at full size instead of all
    // eight squeezed together. The check at x = 4 makes sure nothing spills past the edge.
    CMWinNode* cropped = StateNode(new CMWinNode, "square", RECT{0, 20, 4, 28}, nullptr, 0.0f, 0x21);
    CMWinNode* mirrored = StateNode(new CMWinNode, "square", RECT{30, 0, 38, 8}, nullptr, 0.0f, 0x11);
    // A half turn about the centre of an 8x8 square maps pixel (x, y) to texel (7 - x, 7 - y), so
    // each pixel still meets exactly one texel and can be compared exactly.
    CMWinNode* rotated = StateNode(new CMWinNode, "square", RECT{50, 0, 58, 8}, nullptr, float(M_PI), 0x1);
    DrawNodes({tiled, cropped, mirrored, rotated});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 20; ++x) EXPECT_EQ(At(x, y), Texel(x % 8, y) & 0xFFFFFF) << "tiled " << x << "," << y;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 20 + y), Texel(x, y) & 0xFFFFFF) << "cropped " << x << "," << y;
        EXPECT_EQ(At(4, 20 + y), kBlack);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(At(30 + x, y), Texel(7 - x, y) & 0xFFFFFF) << "mirrored " << x << "," << y;
            EXPECT_EQ(At(50 + x, y), Texel(7 - x, 7 - y) & 0xFFFFFF) << "rotated " << x << "," << y;
        }
    }
}

TEST_F(WindowDrawTest, TextStaysInItsRectangleWithShadowAndOutline)
{
    const std::string font = Font(-16);
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    root->CreateDrawRoot();
    MWin* clipped = Window(root, 10, 10, 60, 20);
    clipped->SetFontName(font.c_str());
    clipped->SetTextFormat(0x24);   // left, vertically centred, one line, clipped
    clipped->SetTextColor(0xFFFFFFFFu);
    clipped->SetShadowOffset(2);
    clipped->SetShadowColor(0xFFFF0000u);
    // Much wider than 60 pixels at this font size, so the text really is cut at the right edge.
    clipped->SetText("WWWWWWWWWWWWWWWW");
    MWin* outlined = Window(root, 10, 50, 100, 30);
    outlined->SetFontName(font.c_str());
    // The 0x24 of the window above plus 0x1, which centres the line horizontally.
    outlined->SetTextFormat(0x25);
    outlined->SetTextColor(0xFFFFFFFFu);
    outlined->SetShadowColor(0xFF00FF00u);
    outlined->SetTextOutline(1);
    outlined->SetShadowOffset(1);
    outlined->SetText("Hello");
    manager_->ExecuteTaskPass();
    DrawWindows();

    auto lit = [](uint32_t p) { return p != kBlack; };
    const RECT first{10, 10, 70, 30};
    // Lower bounds instead of exact counts, because the number of fully covered pixels depends on
    // glyph shapes and smoothing.
    EXPECT_GT(Count(first, [](uint32_t p) { return p == 0xFFFFFF; }), 20);
    EXPECT_GT(Count(first, [](uint32_t p) { return p == kRed; }), 5);
    // Nothing outside the rectangle but the shadow's two pixels to the right and below.
    EXPECT_EQ(Count(RECT{0, 0, kWidth, 48}, lit), Count(RECT{10, 10, 72, 32}, lit));
    // The mask keeps green and blue. The red shadow has neither at any blend strength, while white
    // text has both, so a nonzero result would mean text beyond x = 70.
    EXPECT_EQ(Count(RECT{70, 10, 72, 32}, [](uint32_t p) { return (p & 0xFFFF) != 0; }), 0);   // shadow only
    EXPECT_GT(Count(RECT{10, 50, 110, 80}, [](uint32_t p) { return p == kGreen; }), 5);
    EXPECT_GT(Count(RECT{10, 50, 110, 80}, [](uint32_t p) { return p == 0xFFFFFF; }), 5);
}

TEST_F(WindowDrawTest, NodesWithoutPictureOrCountDrawOnlyTheirText)
{
    const std::string font = Font(-16);
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    root->CreateDrawRoot();
    manager_->ExecuteTaskPass();
    CMWinNode* text = StateNode(new CMWinNode, "red", RECT{0, 0, 60, 30}, nullptr, 0.0f, 0x1);
    // The node still has its red picture, but with no primitives to draw it must not appear. Only
    // the white text may mark the rectangle.
    text->SetPrimitiveCount(0);
    text->SetDrawRoot(root->GetDrawRoot());
    const RECT r{0, 0, 60, 30};
    text->SetDrawState(font.c_str(), &r, 0x25, 0xFFFFFFFFu, 0, 0xFF000000u, 0, 0, 0, 0, 0);
    text->SetText("Hi");
    CMWinNode* empty = Keep(new CMWinNode);   // no text, no picture
    DrawNodes({text, empty});
    EXPECT_EQ(Count(r, [](uint32_t p) { return p == kRed; }), 0);
    EXPECT_GT(Count(r, [](uint32_t p) { return p == 0xFFFFFF; }), 10);
    EXPECT_EQ(At(1, 1), kBlack);
    EXPECT_EQ(empty->DrawText(), E_FAIL);
    EXPECT_EQ(Count(RECT{0, 30, kWidth, kHeight}, [](uint32_t p) { return p != kBlack; }), 0);
}

TEST_F(WindowDrawTest, ControlNodesDrawTheirExtras)
{
    const std::string font = Font(-12);
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    root->CreateDrawRoot();
    manager_->ExecuteTaskPass();
    CSpriteWrapper* sprite = root->GetDrawRoot();
    auto withText = [&](CMWinNode* n, const char* text, RECT rect) {
        n->SetDrawRoot(sprite);
        n->SetDrawState(font.c_str(), &rect, 0x25, 0xFFFFFFFFu, 0, 0xFF000000u, 0, 0, 0, 0, 0);
        n->SetText(text);
    };

    // Three line texts, two rectangles: two lines drawn.
    auto* formatted = Keep(new CFormattedTextWinNode);
    formatted->SetDrawRoot(sprite);
    // No rectangle for the node itself: each line brings its own through AddLine.
    formatted->SetDrawState(font.c_str(), nullptr, 0x25, 0xFFFFFFFFu, 0, 0xFF000000u, 0, 0, 0, 0, 0);
    formatted->ResetLines(3);
    formatted->AddLine("One", RECT{0, 0, 40, 14});
    formatted->AddLine("Two", RECT{0, 16, 40, 30});
    // Clearing and adding again checks that the line slots can be refilled after ResetLines.
    formatted->ClearLines();
    formatted->AddLine("One", RECT{0, 0, 40, 14});
    formatted->AddLine("Two", RECT{0, 16, 40, 30});
    formatted->AddLine("Three", RECT{0, 0, 0, 0});

    // The slider's overlays above its own picture.
    auto* slider = static_cast<CSliderNode*>(StateNode(new CSliderNode, "red", RECT{60, 0, 100, 20}, nullptr, 0, 1));
    CMWinNode* thumb = slider->GetOverlay();
    CMWinNode* track = slider->GetSecondOverlay();
    // The two overlays cover x 60 to 69 and 90 to 99, which leaves the slider's red visible
    // between them. The probes at x = 65, 80 and 95 hit one part each.
    StateNode(thumb, "green", RECT{60, 0, 70, 20}, nullptr, 0, 1);
    StateNode(track, "blue", RECT{90, 0, 100, 20}, nullptr, 0, 1);
    EXPECT_EQ(slider->GetOverlay(), thumb);   // made once
    // Every overlay getter call is balanced by a Release: thumb was fetched twice, once of them
    // inside the check above, and track once.
    thumb->Release();
    thumb->Release();
    track->Release();

    // The entry field's overlay first, then its text above it.
    auto* entry = static_cast<CEntryFieldNode*>(Keep(new CEntryFieldNode));
    withText(entry, "Hi", RECT{0, 40, 40, 60});
    CMWinNode* caret = entry->GetOverlay();
    // The overlay fills the same rectangle as the text. Drawn in the wrong order it would hide the
    // text, and the count of lit pixels there would drop to zero.
    StateNode(caret, "red", RECT{0, 40, 40, 60}, nullptr, 0, 1);
    caret->Release();

    // List rows after the list's own picture.
    auto* list = static_cast<CListBoxNode*>(StateNode(new CListBoxNode, "red", RECT{60, 40, 100, 60}, nullptr, 0, 1));
    CMWinNode* row = StateNode(new CMWinNode, "green", RECT{60, 40, 100, 50}, nullptr, 0, 1);
    list->AddRowNode(row);
    // A null row must be ignored, so the count stays at 1.
    list->AddRowNode(nullptr);
    EXPECT_EQ(list->GetRowNodeCount(), 1u);

    // The dial's needle: an untextured yellow fan.
    auto* dial = static_cast<CDialControlNode*>(StateNode(new CDialControlNode, "blue", RECT{100, 60, 128, 96}, nullptr, 0, 1));
    // The size must hold the whole fan array, since the task below writes sizeof fan bytes into
    // this buffer.
    CVertexBufferWrapper* needle = GetResourceManager()->GetVertexBuffer("needle", 4 * 40, 0, 0, true, false);
    TextureTileVertex fan[4];
    // The corners run round the square in order, as a triangle fan needs. They enclose x 105 to
    // 119 and y 65 to 79, with the probe (112, 72) near the middle and (102, 90) on the dial's own
    // picture.
    const float corners[4][2] = {{105, 65}, {120, 65}, {120, 80}, {105, 80}};
    for (int k = 0; k < 4; ++k) SetTileVertex(&fan[k], corners[k][0], corners[k][1], 0, 1, 1, 1, 0, 1, 0, 0);
    auto* fill = new CUpdateVertexBufferTask(fan, sizeof fan, nullptr, 4, needle, GFXMAP_WRITE_DISCARD, true);
    // The test holds its own reference while queueing and drops it afterwards, leaving the task to
    // the queue. The fan array stays in scope until after DrawNodes, by which time the upload must
    // have run.
    fill->AddRef();
    manager_->QueueTask(fill);
    fill->Release();
    dial->SetNeedleBuffer(needle);
    // Released before anything is drawn, so the drawing relies on the dial's hold on the buffer.
    needle->Release();

    auto* slides = static_cast<CSlideShowFrameNode*>(StateNode(new CSlideShowFrameNode, "green", RECT{0, 70, 20, 90}, nullptr, 0, 1));

    DrawNodes({formatted, slider, entry, list, dial, slides});
    // Looks at the blue byte only: white text counts, red and green pictures do not.
    auto lit = [](uint32_t p) { return (p & 0xFF) > 0x80; };
    EXPECT_GT(Count(RECT{0, 0, 40, 14}, lit), 5);
    EXPECT_GT(Count(RECT{0, 16, 40, 30}, lit), 5);
    EXPECT_EQ(Count(RECT{40, 0, 60, 40}, lit), 0);
    EXPECT_EQ(At(65, 10), kGreen);
    EXPECT_EQ(At(80, 10), kRed);
    EXPECT_EQ(At(95, 10), kBlue);
    EXPECT_GT(Count(RECT{0, 40, 40, 60}, lit), 5);   // the text above the overlay
    // The rectangle has 40 * 20 = 800 pixels, so well over 100 stay pure red around two letters.
    EXPECT_GT(Count(RECT{0, 40, 40, 60}, [](uint32_t p) { return p == kRed; }), 100);
    EXPECT_EQ(At(80, 45), kGreen);
    EXPECT_EQ(At(80, 55), kRed);
    EXPECT_EQ(At(112, 72), kYellow);
    EXPECT_EQ(At(102, 90), kBlue);
    EXPECT_EQ(At(10, 80), kGreen);
    list->ReleaseRowNodes();
    EXPECT_EQ(list->GetRowNodeCount(), 0u);
}

} // namespace
} // namespace bxtest

namespace bxtest {
namespace {

TEST(DynamicFont, StartIndexFollowsTheHeightLadder)
{
    // Larger negative heights start earlier in the ladder. Heights beyond the top, such as -200,
    // start at 0; -128 to -112 share index 1; 0 gives 20, and a positive height starts at 0 again.
    const std::pair<int32_t, int> cases[] = {{-200, 0}, {-128, 1}, {-120, 1}, {-112, 1}, {-20, 13}, {-9, 19}, {0, 20}, {5, 0}};
    for (const auto& [height, index] : cases) EXPECT_EQ(CUpdateDynamicFontTask::StartIndex(height), index) << height;
}

TEST_F(WindowDrawTest, DynamicFontShrinksUntilTheWrappedTextFits)
{
    Font(-16);   // registers the face
    MWin* root = Window(nullptr, 0, 0, kWidth, kHeight);
    MWin* label = Window(root, 0, 0, 70, 30);
    label->SetText("Campaign headquarters");
    label->SetTextFormat(0x10);
    // Starts at height 64, which cannot fit a box 30 pixels high, so the fit has to step down.
    label->SetDynamicFont(1, "DejaVu Sans", -64, 0, 0);
    label->QueueDynamicFontFit();
    DrawWindows();
    const std::string font = label->GetFontName();
    ASSERT_FALSE(font.empty());
    // The font name carries face and height, so finding the starting height in it would mean
    // nothing shrank.
    EXPECT_EQ(font.find("DejaVu Sans-64"), std::string::npos);
    EXPECT_NE(label->GetAuxText().find('\n'), std::string::npos) << label->GetAuxText();
    RECT box{0, 0, 70, 30};
    // Measures the stored, already wrapped text again with the chosen font. box is both input and
    // result, and its size must not exceed the label's 70x30.
    manager_->GetFontManager()->CalcTextRect(font.c_str(), label->GetAuxText().c_str(), &box, 0x10, false, nullptr);
    EXPECT_LE(box.right - box.left, 70);
    EXPECT_LE(box.bottom - box.top, 30);

    // Nothing to fit: no answer, the window keeps its font.
    MWin* empty = Window(root, 0, 40, 70, 30);
    empty->SetFontName("kept");
    empty->SetDynamicFont(1, "DejaVu Sans", -64, 0, 0);
    empty->QueueDynamicFontFit();
    DrawWindows();
    EXPECT_STREQ(empty->GetFontName(), "kept");
}

} // namespace
} // namespace bxtest
