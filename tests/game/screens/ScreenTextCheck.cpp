#include "tests/game/screens/ScreenTextCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <typeinfo>

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CEntryFieldNode.h"
#include "engine/ui/CListBoxNode.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/FormattedTextWin.h"
#include "engine/ui/MWin.h"
#include "engine/ui/UiObjectRecord.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/shell/ShellRootWindow.h"

namespace roads {

namespace {

// Layout types as the control factory knows them.
constexpr int32_t kButton = 14, kFrame = 17, kFont = 27, kDynamicFont = 28;
// Entry fields (numbers and strings), a drop-down's field and a list's rows: their text keeps clear
// of the box's edge.
constexpr int32_t kFirstField = 2, kLastNumberField = 8, kStringField = 12, kFieldMargin = 2;
constexpr uint32_t kCentred = 0x1;
// Filtering and the font's rounding may move a glyph box by a pixel.
constexpr int kSlack = 1;
// A text on a framed panel keeps this clear of the panel's border on either side.
constexpr int kPanelMargin = 3;

std::string Describe(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", int(r.left), int(r.top), int(r.right), int(r.bottom));
    return text;
}

// A text drawn twice, the second a pixel or two off the first, is the first's drop shadow.
bool ShadowPair(const std::string& a, const RECT& boxA, const std::string& b, const RECT& boxB)
{
    return a == b && std::abs(int(boxA.left - boxB.left)) <= 2 && std::abs(int(boxA.top - boxB.top)) <= 2;
}

bool Overlap(const RECT& a, const RECT& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > kSlack &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kSlack;
}

// The layout record a control was made from and the font object that dresses it (either may be
// absent: controls made by code have none).
struct LayoutOf {
    const UiObjectRecord* control = nullptr;
    const UiObjectRecord* font = nullptr;
};

LayoutOf FindLayout(MWin* control)
{
    LayoutOf found;
    for (MWin* owner = control->GetParent(); owner; owner = owner->GetParent()) {
        auto* window = dynamic_cast<classEditFieldWin*>(owner);
        const UiObjectRecordList* records = window ? window->GetLayoutRecords() : nullptr;
        if (!records) continue;
        const std::string name = control->GetName();
        for (const UiObjectRecord& record : *records) {
            if (record.type == kFont || record.type == kDynamicFont) {
                if (record.parentId == name) found.font = &record;
            } else if (record.objId == name) {
                found.control = &record;
            }
        }
        return found;
    }
    return found;
}

struct DrawnText {
    std::string control;
    std::string text;
    RECT box;
    RECT rect;   // the control's
    bool rolling = false;   // a line rolling through its window: whole glyphs, drawn past the window's edges
    bool dropped = false;   // a row of a drop-down's open list, drawn over the texts under it
};

// A framed panel drawn under other controls: a text that starts on it keeps inside its border.
struct Panel {
    std::string control;
    RECT rect;
    RECT inner;
};

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

class Walk {
public:
    Walk(int width, int height, const std::string& step) : width_(width), height_(height), step_(step)
    {
        CDrawManager* manager = GetDrawManager();
        fonts_ = manager ? manager->GetFontManager() : nullptr;
    }

    void Screen(MWin* screen)
    {
        screen_ = screen->GetName();
        texts_.clear();
        panels_.clear();
        Visit(screen);
        for (const DrawnText& text : texts_) {
            const Panel* under = nullptr;
            for (const Panel& panel : panels_) {
                if (panel.control == text.control || !Contains(panel.rect, text.rect.left, text.rect.top)) continue;
                const auto area = [](const RECT& r) { return long(r.right - r.left) * long(r.bottom - r.top); };
                if (!under || area(panel.rect) < area(under->rect)) under = &panel;
            }
            // (Across only: titles stand in a panel's title band and buttons on its lower edge.)
            if (under && text.rolling && (text.box.top < under->inner.top || text.box.bottom > under->inner.bottom))
                Fault(text.control, "rolling line \"" + text.text + "\" drawn in " + Describe(text.box) +
                                        " runs over the border of the panel " + under->control + " " +
                                        Describe(under->inner));
            if (under && (text.box.left < under->inner.left + kPanelMargin || text.box.right > under->inner.right - kPanelMargin))
                Fault(text.control, "text \"" + text.text + "\" drawn in " + Describe(text.box) +
                                        " comes within " + std::to_string(kPanelMargin) + " pixels of the border of the panel " +
                                        under->control + " " + Describe(under->inner));
        }
        for (size_t i = 0; i < texts_.size(); ++i)
            for (size_t j = i + 1; j < texts_.size(); ++j)
                if (Overlap(texts_[i].box, texts_[j].box) && texts_[i].dropped == texts_[j].dropped &&
                    !ShadowPair(texts_[i].text, texts_[i].box, texts_[j].text, texts_[j].box))
                    Fault(texts_[i].control, "text \"" + texts_[i].text + "\" " + Describe(texts_[i].box) +
                                                 " overlaps " + texts_[j].control + " \"" + texts_[j].text + "\" " +
                                                 Describe(texts_[j].box));
    }

    std::vector<std::string> faults;

private:
    void Fault(const std::string& control, const std::string& what)
    {
        faults.push_back(step_ + ": screen " + screen_ + ", control " + control + ": " + what);
    }

    void Visit(MWin* window)
    {
        if (!window || window->IsHiddenInTree()) return;
        CheckControl(window);
        for (unsigned i = 0; i < window->GetChildCount(); ++i) Visit(window->GetChild(i));
    }

    void CheckControl(MWin* control)
    {
        const RECT rect = control->GetRect();
        const std::string name = control->GetName();
        CMWinNode* node = control->GetNode();
        // The lines of a rolling text are drawn whole while any part of them is inside the window.
        if (auto* roll = dynamic_cast<FormattedTextWin*>(control)) {
            for (const auto& line : roll->GetRollingRects()) {
                const RECT box{LONG(line.left), LONG(line.top), LONG(line.right), LONG(line.bottom)};
                if (box.bottom > rect.top && box.top < rect.bottom && box.bottom - box.top > 0)
                    texts_.push_back({name, "(rolling line)", box, rect, true});
            }
        }
        const bool hasText = node && !node->GetText().empty() && !node->GetFontName().empty();
        CTexturePainter* painter = control->GetPainter();
        if ((hasText || (painter && painter->GetTileCount() > 0)) &&
            (rect.left < 0 || rect.top < 0 || rect.right > width_ || rect.bottom > height_))
            Fault(name, "lies outside the display " + Describe(RECT{0, 0, width_, height_}) + ": " + Describe(rect));

        const LayoutOf layout = FindLayout(control);
        if (layout.control && layout.control->type == kFrame && !layout.control->images.empty()) {
            const int x = layout.control->sliceX ? layout.control->tileStartX : 0;
            const int y = layout.control->sliceY ? layout.control->tileStartY : 0;
            panels_.push_back({name, rect, RECT{rect.left + x, rect.top + y, rect.right - x, rect.bottom - y}});
        }
        // (A label may stand empty until it has something to say, and an icon button shows its
        // picture; a button drawn as a stretched frame with a font for its caption needs one.)
        if (layout.control && layout.control->type == kButton && layout.font &&
            (layout.control->sliceX || layout.control->sliceY) && !hasText &&
            !(control->GetText() && *control->GetText()))
            Fault(name, "shows no caption though its layout gives it a font, in " + Describe(rect));
        if (auto* rows = dynamic_cast<CListBoxNode*>(node); rows && fonts_)
            CheckRows(name, rect, *rows, dynamic_cast<CSimpleComboBox*>(control->GetParent()) != nullptr);
        // The plain window node and the entry field's draw one text in their rectangle; list nodes
        // lay out lines of their own.
        if (!hasText || (typeid(*node) != typeid(CMWinNode) && typeid(*node) != typeid(CEntryFieldNode)) || !fonts_)
            return;
        RECT box = node->GetTextRect();
        if (fonts_->MeasureText(node->GetFontName().c_str(), node->GetText().c_str(), &box, node->GetTextFormat()) <= 0)
            return;
        texts_.push_back({name, node->GetText(), box, rect});

        // The inset: the frame of a sliced picture on every side, and on the leading sides no
        // less than the font object's offset (where the text starts).
        int frameX = 0, frameY = 0, offsetX = 0, offsetY = 0;
        if (layout.font) offsetX = std::max(0, layout.font->left), offsetY = std::max(0, layout.font->top);
        if (layout.control && !layout.control->images.empty()) {
            if (layout.control->sliceX) frameX = layout.control->tileStartX;
            if (layout.control->sliceY) frameY = layout.control->tileStartY;
        }
        const int32_t type = layout.control ? layout.control->type : 0;
        if ((type >= kFirstField && type <= kLastNumberField) || type == kStringField ||
            dynamic_cast<CSimpleComboBox*>(control->GetParent()))
            frameX = std::max(frameX, kFieldMargin);
        const int insetX = std::max(frameX, offsetX), insetY = std::max(frameY, offsetY);
        const RECT inner{rect.left + insetX, rect.top + insetY, rect.right - frameX, rect.bottom - frameY};
        if (box.left < inner.left - kSlack || box.top < inner.top - kSlack || box.right > inner.right + kSlack ||
            box.bottom > inner.bottom + kSlack) {
            Fault(name, "text \"" + node->GetText() + "\" drawn in " + Describe(box) + " leaves " + Describe(inner) +
                            " (the control " + Describe(rect) + " less its layout's inset " + std::to_string(insetX) +
                            "," + std::to_string(insetY) + ")");
            return;
        }
        if (layout.font && (static_cast<uint32_t>(layout.font->textAlign) & kCentred)) {
            const int offCentre = int(box.left + box.right) - int(inner.left + inner.right);
            if (std::abs(offCentre) > 2 * (kSlack + 1))
                Fault(name, "text \"" + node->GetText() + "\" drawn in " + Describe(box) +
                                " is not centred in " + Describe(inner) + " as its layout centres it");
        }
    }

    // A list's rows: each text inside the list less the field's margin across.
    void CheckRows(const std::string& name, const RECT& rect, const CListBoxNode& rows, bool dropped)
    {
        for (size_t i = 0; i < rows.GetRowNodeCount(); ++i) {
            const CMWinNode* row = rows.GetRowNode(i);
            if (!row || row->GetText().empty() || row->GetFontName().empty()) continue;
            RECT box = row->GetTextRect();
            if (fonts_->MeasureText(row->GetFontName().c_str(), row->GetText().c_str(), &box, row->GetTextFormat()) <= 0)
                continue;
            texts_.push_back({name, row->GetText(), box, rect, false, dropped});
            if (box.left < rect.left + kFieldMargin - kSlack || box.right > rect.right - kFieldMargin + kSlack)
                Fault(name, "row \"" + row->GetText() + "\" drawn in " + Describe(box) + " comes within " +
                                std::to_string(kFieldMargin) + " pixels of the list's edge " + Describe(rect));
        }
    }

    int width_, height_;
    std::string step_;
    CFontManager* fonts_ = nullptr;
    std::string screen_;
    std::vector<DrawnText> texts_;
    std::vector<Panel> panels_;
};

void CollectTexts(MWin* window, std::vector<std::string>& texts)
{
    if (!window || window->IsHiddenInTree()) return;
    if (window->GetText() && *window->GetText()) texts.push_back(window->GetText());
    for (unsigned i = 0; i < window->GetChildCount(); ++i) CollectTexts(window->GetChild(i), texts);
}

}  // namespace

std::vector<std::string> ScreenTextCheck::Check(const std::string& step) const
{
    Walk walk(width_, height_, step);
    MWin* root = MWin::GetRootWindow();
    if (!root) return {step + ": no root window"};
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
        MWin* screen = root->GetChild(i);
        if (!screen || screen->IsHiddenInTree() || std::string(screen->GetName()) == kSplashWindowName) continue;
        walk.Screen(screen);
    }
    return walk.faults;
}

std::vector<std::string> ScreenTextCheck::ShownTexts(MWin* window)
{
    std::vector<std::string> texts;
    CollectTexts(window, texts);
    return texts;
}

}  // namespace roads
