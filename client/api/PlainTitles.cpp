// Plain account and friend structures from their extended 16-bit form.
#include "client/api/PlainTitles.h"

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/core/StructDesc.h"

#include <cstdint>
#include <type_traits>

namespace {

// Converts in two steps: OutputFromExW fills the plain structure as its descriptor directs, then
// each title in it is finished. Accounts finish CurrentTitle and the MyTitles array, friends only
// CurrentTitle. One template serves both the A and W titles by taking the element types from the
// title's own pointers.
template <class Title>
void Finish(Title& title)
{
    // Replaces whatever the conversion stored, so a finished plain title always carries 0.
    title.GameHashID = 0;
    using Type = std::remove_pointer_t<decltype(title.TitleTypes)>;
    using Command = std::remove_pointer_t<decltype(title.LaunchCommands)>;
    if (!title.TitleTypes) {
        // A null list becomes a zero-element array, and its count is reset so that no earlier
        // count describes it.
        title.TitleTypes = static_cast<Type*>(AllocateArray(0, sizeof(Type)));
        title.TitleTypeCount = 0;
    }
    if (!title.LaunchCommands) {
        title.LaunchCommands = static_cast<Command*>(AllocateArray(0, sizeof(Command)));
        title.LaunchCommandCount = 0;
    }
}

template <class T>
void AccountFrom(const _QPL_AccountDataExW& src, T& dst, const StructDesc& to)
{
    // This must come first, because finishing reads the list pointers written here and would be
    // overwritten by a later conversion.
    OutputFromExW(kAccountDataExW, &src, to, &dst);
    FinishPlainTitle(dst.CurrentTitle);
    if (dst.MyTitles)
        for (uint32_t i = 0; i < dst.MyTitleCount; ++i)
            FinishPlainTitle(dst.MyTitles[i]);
}

template <class T>
void FriendFrom(const _QPL_FriendExW& src, T& dst, const StructDesc& to)
{
    OutputFromExW(kFriendExW, &src, to, &dst);
    FinishPlainTitle(dst.CurrentTitle);
}

} // namespace

void FinishPlainTitle(_QPL_TitleDataA& title) { Finish(title); }
void FinishPlainTitle(_QPL_TitleDataW& title) { Finish(title); }

void PlainFromExW(const _QPL_AccountDataExW& src, _QPL_AccountDataA& dst) { AccountFrom(src, dst, kAccountDataA); }
void PlainFromExW(const _QPL_AccountDataExW& src, _QPL_AccountDataW& dst) { AccountFrom(src, dst, kAccountDataW); }
void PlainFromExW(const _QPL_FriendExW& src, _QPL_FriendA& dst) { FriendFrom(src, dst, kFriendA); }
void PlainFromExW(const _QPL_FriendExW& src, _QPL_FriendW& dst) { FriendFrom(src, dst, kFriendW); }
