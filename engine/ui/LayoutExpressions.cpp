// Layout geometry expressions: variable substitution and the engine's left-to-right evaluator.
#include "engine/ui/LayoutExpressions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "engine/foundation/ParseBuffer.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "engine/ui/UiObjectRecord.h"

namespace {

// Turns geometry expressions into pixel numbers along two paths. While records are built,
// EvaluateLayoutExpression swaps whole tokens for values of the record and its parent and stores
// one attribute per call, so order matters: RIGHT and BOTTOM use the width and height stored by
// then. For live windows, ApplyRecordsByName walks the tree and ReapplyLayoutExpressions replaces
// names as plain text with values read from the window and its parent. Both paths take their
// variables from ValuesOf and their arithmetic from Evaluate, and Rect64 lets edges be summed in
// 64 bits before they are clamped.
struct Rect64 {
    int64_t left = 0, top = 0, width = 0, height = 0;
};

// Variables in the order names are tried.
enum Var { ParentWidth, ParentHeight, ParentLeft, ParentRight, ParentTop, ParentBottom,
           Width, Height, Left, Right, Top, Bottom, ScreenWidth, ScreenHeight, VarCount };

// Indexed by Var, so the two lists must keep the same order.
const char* const kVarNames[VarCount] = {
    "Object.Parent.Object.Width", "Object.Parent.Object.Height", "Object.Parent.Object.Left",
    "Object.Parent.Object.Right", "Object.Parent.Object.Top",    "Object.Parent.Object.Bottom",
    "Object.Width",               "Object.Height",               "Object.Left",
    "Object.Right",               "Object.Top",                  "Object.Bottom",
    "System.ScreenWidth",         "System.ScreenHeight"};

// Far edges are position plus size, so a left of 100 and a width of 200 give a right of 300. The
// array is a snapshot: later changes to the rectangles do not reach it.
void ValuesOf(const Rect64& self, const Rect64& parent, int64_t out[VarCount])
{
    const SIZE screen = GetLayoutScreenSize();
    out[ParentWidth] = parent.width;
    out[ParentHeight] = parent.height;
    out[ParentLeft] = parent.left;
    out[ParentRight] = parent.left + parent.width;
    out[ParentTop] = parent.top;
    out[ParentBottom] = parent.top + parent.height;
    out[Width] = self.width;
    out[Height] = self.height;
    out[Left] = self.left;
    out[Right] = self.left + self.width;
    out[Top] = self.top;
    out[Bottom] = self.top + self.height;
    out[ScreenWidth] = screen.cx;
    out[ScreenHeight] = screen.cy;
}

// A negative value is written in parentheses: the evaluator reads a '-' after an operator as
// "0 -" reduced with the operator before it, so "10--5" would come out as 5, "10-(-5)" as 15.
std::string NumberText(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, value < 0 ? "(%lld)" : "%lld", static_cast<long long>(value));
    return text;
}

// The evaluated text as an integer, truncated toward zero; values past 32 bits are held at the
// ends of the range, and a result that is no number is 0.
int32_t Evaluate(const std::string& text)
{
    ParseBuffer buffer;
    buffer.SetBuffer(text.c_str(), static_cast<uint32_t>(text.size()) + 1);
    const double value = buffer.EvaluateExpression();
    // NaN fails both range tests below, so it has to be caught first. The range tests in turn
    // protect the cast, as converting an out-of-range double to an integer is undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t Clamp16(int64_t v)
{
    // Too large a value stops at the end of the range instead of wrapping: 40000 becomes 32767,
    // not -25536.
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The null test is needed because strchr also finds the string's terminator. A dot counts as a
// token character, which keeps a dotted variable name in one piece.
bool IsTokenChar(char c) { return c != '\0' && std::strchr("+-/*%()= ", c) == nullptr; }

Rect64 RectOf(const UiObjectRecord& r) { return Rect64{r.left, r.top, r.width, r.height}; }

Rect64 RectOf(const MWin* w)
{
    if (!w) return Rect64{};
    return Rect64{w->GetX(), w->GetY(), w->GetWidth(), w->GetHeight()};
}

} // namespace

SIZE GetLayoutScreenSize()
{
    SIZE size{0, 0};
    if (IWindowHost* host = MWin::GetWindowHost()) size = SIZE{host->GetScreenWidth(), host->GetScreenHeight()};
    // One missing dimension replaces both, so 800 x 0 gives 1024 x 768 and not a mixture.
    if (size.cx <= 0 || size.cy <= 0) return SIZE{kDefaultLayoutScreenWidth, kDefaultLayoutScreenHeight};
    return size;
}

int32_t EvaluateLayoutExpression(const char* attribute, const char* expression, UiObjectRecord& record,
                                 const UiObjectRecord* parent)
{
    if (!attribute || !expression) return 0;
    int64_t values[VarCount];
    ValuesOf(RectOf(record), parent ? RectOf(*parent) : Rect64{}, values);

    // Line breaks go; a tab is one blank.
    std::string source;
    source.reserve(std::strlen(expression));
    for (const char* p = expression; *p; ++p) {
        if (*p == '\r' || *p == '\n') continue;
        source.push_back(*p == '\t' ? ' ' : *p);
    }
    // Each token that is a whole variable name becomes its value; anything else stays.
    std::string text;
    text.reserve(source.size() + 16);
    for (size_t i = 0; i < source.size();) {
        if (!IsTokenChar(source[i])) {
            text.push_back(source[i++]);
            continue;
        }
        size_t end = i;
        while (end < source.size() && IsTokenChar(source[end])) ++end;
        // Matching the whole token keeps Object.Width from being found inside the parent's longer
        // name. With a width of 200, "Object.Width-10" becomes "200-10".
        const std::string token = source.substr(i, end - i);
        int found = -1;
        for (int v = 0; v < VarCount && found < 0; ++v)
            if (CKVObjectDef::EqualNoCase(token.c_str(), kVarNames[v])) found = v;
        text += found >= 0 ? NumberText(values[found]) : token;
        i = end;
    }

    const int32_t value = Evaluate(text);
    // RIGHT and BOTTOM store a position, not an edge: with a width of 200 already in the record, a
    // RIGHT of 984 gives a left of 784. ROTATION is taken in whole degrees and kept in radians, so
    // 90 becomes about 1.5708.
    if (std::strcmp(attribute, "WIDTH") == 0) record.width = value;
    else if (std::strcmp(attribute, "HEIGHT") == 0) record.height = value;
    else if (std::strcmp(attribute, "LEFT") == 0) record.left = value;
    else if (std::strcmp(attribute, "RIGHT") == 0) record.left = Clamp32(static_cast<int64_t>(value) - record.width);
    else if (std::strcmp(attribute, "TOP") == 0) record.top = value;
    else if (std::strcmp(attribute, "BOTTOM") == 0) record.top = Clamp32(static_cast<int64_t>(value) - record.height);
    else if (std::strcmp(attribute, "ROTATION") == 0) record.rotation = static_cast<float>(value) * 3.1415927f / 180.0f;
    return value;
}

void ReapplyLayoutExpressions(const UiObjectRecord& record, MWin* window)
{
    if (!window) return;
    const Rect64 own = RectOf(window);
    // Read once before anything moves: every expression sees the window's old edges, even after an
    // earlier key has changed left or right below.
    int64_t values[VarCount];
    ValuesOf(own, RectOf(window->GetParent()), values);

    // Longest names first, so that "Object.Parent.Object.Width" is not taken for "Object.Width".
    std::vector<std::pair<std::string, std::string>> variables;
    for (int v = 0; v < VarCount; ++v) variables.emplace_back(kVarNames[v], NumberText(values[v]));
    std::stable_sort(variables.begin(), variables.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });

    int64_t left = own.left, top = own.top, right = own.left + own.width, bottom = own.top + own.height;
    const char* const keys[] = {"Object.Left", "Object.Right", "Object.Width", "Object.Height", "Object.Top", "Object.Bottom"};
    for (const char* key : keys) {
        const std::string* expression = record.FindExpression(key);
        if (!expression) continue;
        std::string text = *expression;
        for (const auto& [name, number] : variables) {
            // The search resumes behind the inserted number, so replaced text is not scanned
            // again.
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + number.size()))
                text.replace(at, name.size(), number);
        }
        const int64_t value = Evaluate(text);
        if (key == keys[0]) {
            left = value;
        } else if (key == keys[1]) {
            // The left edge moves by the same distance, so the span stays as it was: 100 to 300
            // with a new right of 500 becomes 300 to 500.
            left += value - right;
            right = value;
        } else if (key == keys[2]) {
            right = left + value;
        } else if (key == keys[3]) {
            bottom = top + value;
        } else if (key == keys[4]) {
            top = value;
        } else {
            top += value - bottom;
            bottom = value;
        }
    }
    window->SetPosition(Clamp16(left), Clamp16(top));
    window->SetSize(Clamp16(right - left), Clamp16(bottom - top));
}

void ApplyRecordsByName(const std::vector<UiObjectRecord>& records, MWin* window)
{
    if (!window) return;
    // Iterative, children in order, so a deep tree never deepens the stack.
    std::vector<MWin*> pending{window};
    while (!pending.empty()) {
        MWin* current = pending.back();
        pending.pop_back();
        const UiObjectRecord* found = nullptr;
        // The first record with a matching name wins if several share it.
        for (const UiObjectRecord& record : records)
            if (CKVObjectDef::EqualNoCase(record.objId.c_str(), current->GetName())) { found = &record; break; }
        if (!found) continue;
        const UiObjectRecord copy = *found;
        ReapplyLayoutExpressions(copy, current);
        const unsigned count = current->GetChildCount();
        // Pushed last to first, so the first child is taken off next and its subtree is finished
        // before its sibling starts. The current window is already placed, which matters because
        // the children's expressions read their parent's live rectangle.
        for (unsigned i = count; i-- > 0;)
            if (MWin* child = current->GetChild(i)) pending.push_back(child);
    }
}
