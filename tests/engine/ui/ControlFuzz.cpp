// Fuzz target: random keys, characters (single bytes of any value, so broken and whole UTF-8
// sequences alike), mouse events and texts into entry fields of each kind (plain, numeric,
// password, fixed) and into a list box with a scroll bar and random item texts. No overrun, the
// caret always within the text, the buffer never past its maximum, the lists' counts true.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/MemManager.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ScrollBar.h"

namespace {

// Aborts by itself instead of using assert, so the checks also hold in builds that define NDEBUG,
// and the fuzzer sees a failure as a crash.
void Require(bool condition)
{
    if (!condition) std::abort();
}

// Holds for any field after any operation. A field may have no buffer, and its text must then be
// empty. The caret is a byte offset that may stand behind the last byte: "abc" allows 0 to 3.
void CheckField(EntryField* field)
{
    const char* buffer = field->GetBuffer();
    const std::string text = field->GetText();
    if (buffer) {
        Require(text == buffer);
        Require(static_cast<int32_t>(std::strlen(buffer)) <= field->GetMaxLength());
    } else {
        Require(text.empty());
    }
    Require(field->GetCaret() >= 0 && field->GetCaret() <= static_cast<int32_t>(text.size()));
    const std::string shown = field->MakeDisplayText();
    // The one extra byte is the caret mark. A scrolled or masked text may be shorter, never
    // longer.
    Require(shown.size() <= text.size() + 1);
}

// Walks the chain and recounts what the list keeps as running totals. An item can take several
// lines, so lines and items are added up separately.
void CheckList(ListBox* list)
{
    int32_t count = 0, lines = 0, selected = 0;
    ListItem* previous = nullptr;
    for (ListItem* i = list->GetFirstItem(); i; i = i->next) {
        Require(i->previous == previous);
        // The count has not been raised yet, so here it is the index of this item.
        Require(list->ItemAtPosition(count) == i);
        previous = i;
        ++count;
        lines += i->lines;
        if (i->flags & ListBox::kItemSelected) ++selected;
    }
    Require(count == list->GetItemCount());
    Require(lines == list->GetTotalLines());
    Require(selected == list->GetSelectedCount());
    // An empty list has no valid top item, so only the lower bound applies to it.
    Require(list->GetTopIndex() >= 0 && (count == 0 || list->GetTopIndex() < count));
}

}   // namespace

// Each input gets its own windows and pool and leaves nothing behind, so a failing input can be
// replayed alone. Bytes are read as operations with their arguments, and all invariants are
// checked after each one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemManager pool("ControlFuzz");
    auto* root = new MWin(nullptr);
    root->SetSize(640, 480);
    EntryField* fields[4];
    for (int k = 0; k < 4; ++k) {
        fields[k] = new EntryField(root, &pool, static_cast<uint16_t>(10 + k));
        fields[k]->SetPosition(10, static_cast<int16_t>(10 + 30 * k));
        fields[k]->SetSize(200, 20);
    }
    fields[1]->SetNumeric(1);
    fields[2]->SetPassword(1);
    fields[3]->SetFixedLength(1);
    fields[3]->SetMaxLength(8);
    auto* list = new ListBox(root, &pool, 20);
    list->SetPosition(300, 10);
    list->SetLineHeight(14);
    list->SetSize(150, 140);
    auto* bar = new ScrollBar(list, 21);
    bar->SetPosition(130, 0);
    bar->SetSize(20, 140);
    list->SetScrollBar(bar);

    size_t at = 0;
    // Yields 0 once the input is used up, so an operation cut off in the middle still completes.
    // The loop ends because each round takes at least one byte.
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static const uint32_t keys[] = {MWinKey::Escape, MWinKey::Backspace, MWinKey::Tab,    MWinKey::End,
                                    MWinKey::Home,   MWinKey::Left,      MWinKey::Right,  MWinKey::Insert,
                                    MWinKey::Delete, MWinKey::Enter,     MWinKey::Up,     MWinKey::Down};
    static const uint32_t mouse[] = {0x8001, 0x8002, 0x8004, 0x8006, 0x8008, 0x800A, 0x800E, 0x8012, 0x8016};
    while (at < size) {
        const uint8_t op = next() % 10;
        // Operations 0 to 7 pick a field and 8 and 9 the list. The casts to EntryField in cases 4
        // to 6 rely on this split.
        MWin* target = op < 8 ? static_cast<MWin*>(fields[next() % 4]) : list;
        switch (op) {
        case 0:
        case 1:
        // Three operations in ten are single characters, any byte from 0 to 255.
        case 2: MWin::SendMessage(target, MWinMsg::Word(MWinMsg::Character), next(), 0); break;
        case 3: MWin::SendMessage(target, MWinMsg::Word(MWinMsg::KeyDown), keys[next() % 12], 0); break;
        case 4: {
            const uint8_t length = next() % 120;
            std::string text;
            // Setting the lowest bit keeps zero bytes out, which would end the text early: 0
            // becomes 1.
            for (uint8_t i = 0; i < length && at < size; ++i) text.push_back(static_cast<char>(next() | 1));
            static_cast<EntryField*>(target)->SetText(text.c_str());
            break;
        }
        // The signed byte gives -128 to 127, so carets before the start and past the end are tried
        // too.
        case 5: static_cast<EntryField*>(target)->SetCaret(static_cast<int8_t>(next())); break;
        case 6:
            // One time in eight the maximum changes, to a value from -49 to 49, often below the
            // length of the text already held.
            if (next() % 8 == 0) static_cast<EntryField*>(target)->SetMaxLength(static_cast<int8_t>(next()) % 50);
            else static_cast<EntryField*>(target)->SetInsertMode(next() & 1);
            break;
        case 7:
        case 9: {
            const uint32_t code = mouse[next() % 9];
            // x reaches 765 and y 510, so some points fall outside the 640 x 480 root.
            const int32_t x = next() * 3, y = next() * 2;
            // Only the wheel carries a delta, in the high word: a byte of 132 gives 4 x 30 = 120.
            // The 16-bit cast keeps the sign of a negative delta out of the higher bits.
            const WPARAM first = code == 0x8016 ? static_cast<WPARAM>(static_cast<uint16_t>(int16_t(next() - 128) * 30)) << 16
                                                : 0;
            MWin::RouteInputMessage(root, MWinMsg::Word(code), first, MWinMsg::PackPoint(x, y));
            if (op == 9) MWin::SendMessage(list, MWinMsg::Word(MWinMsg::Character), keys[next() % 12], 0);
            break;
        }
        case 8: {
            const uint8_t what = next() % 6;
            if (what < 3) {
                const uint8_t length = next() % 40;
                std::string text;
                for (uint8_t i = 0; i < length && at < size; ++i) text.push_back(static_cast<char>(next() | 1));
                // The shifts turn 0 to 4 into 0, 1, 2, 4 or 8, so the position argument is zero or
                // a single bit.
                list->AddItem(text.c_str(), next(), 1u << (next() % 5) >> 1, next() & 3, next() % 20);
            } else if (what == 3) {
                // The shift puts the byte at bits 18 to 25, and the mask drops bits 19 and 22.
                list->SetFlags(static_cast<uint32_t>(next()) << 18 & 0x3B40000u);
            } else if (what == 4) {
                // Runs from -1 to 28, whatever the number of items.
                list->SelectIndex(next() % 30 - 1, next() & 1);
            } else if (next() % 16 == 0) {
                // Clearing is rare, so the list has time to grow.
                list->Clear();
            } else {
                list->SetTop(next() % 40);
            }
            break;
        }
        default: break;
        }
        for (EntryField* f : fields) CheckField(f);
        CheckList(list);
        Require(pool.CheckMemoryIntegrity());
    }
    // Focus and focus lock are shared by all windows, so they are given up before the windows go.
    MWin::KillFocus();
    if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
    root->DeleteAllChildren();
    delete root;
    // With no delay the flush can destroy the waiting windows now. The delay is then put back,
    // since it outlives this run, and only after the flush must the pool be empty.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    Require(pool.GetLiveBlockCount() == 0);
    return 0;
}
