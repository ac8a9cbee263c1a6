// The plain forms of the title-bearing structures (account profiles, friends): converted from
// the library's extended 16-bit form, then made to keep the plain titles' promises.
#pragma once

#include "client/api/Norvask.h"

// Plain titles never report a GameHashID, and always hold their title-type and launch-command
// arrays (a valid block of no elements for a count of 0).
void FinishPlainTitle(_QPL_TitleDataA& title);
void FinishPlainTitle(_QPL_TitleDataW& title);

// dst (zero-filled) receives converted copies of src's shared fields, with every title finished
// as above; src keeps its own blocks.
void PlainFromExW(const _QPL_AccountDataExW& src, _QPL_AccountDataA& dst);
void PlainFromExW(const _QPL_AccountDataExW& src, _QPL_AccountDataW& dst);
void PlainFromExW(const _QPL_FriendExW& src, _QPL_FriendA& dst);
void PlainFromExW(const _QPL_FriendExW& src, _QPL_FriendW& dst);
