// What the game-message handling tells the spending dialogs: the local player's confirmed hire
// (the political capital dialog remembers its kind for the main screen's quick hire) and a
// confirmed trade of stamina for political capital (the special-interest dialog shows the new
// balances while it is up). Each dialog installs its receiver when it is made and removes it when
// it goes; without one the call does nothing. Kept in the header so that the shell needs no
// library of the dialogs'.
#pragma once

#include <cstdint>

using SpendingHireReceiver = void (*)(int32_t kind);
using SpendingBalanceReceiver = void (*)();

// The installed receivers (null: none), to install or remove one.
inline SpendingHireReceiver& SpendingHireHook()
{
    static SpendingHireReceiver receiver = nullptr;
    return receiver;
}

inline SpendingBalanceReceiver& SpendingBalanceHook()
{
    static SpendingBalanceReceiver receiver = nullptr;
    return receiver;
}

// The local player hired an activist of this kind; false when no dialog takes it.
inline bool NoteLocalActivistHire(int32_t kind)
{
    const SpendingHireReceiver receiver = SpendingHireHook();
    if (!receiver) return false;
    receiver(kind);
    return true;
}

// The local player's balances changed; false when no dialog takes it.
inline bool RefreshSpendingBalances()
{
    const SpendingBalanceReceiver receiver = SpendingBalanceHook();
    if (!receiver) return false;
    receiver();
    return true;
}
