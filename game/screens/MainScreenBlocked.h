// The main in-game screen's blocked state (set while an in-game screen holds a blocking
// sub-window), asked by the windows that must stay away meanwhile: the message box drops its
// requests and the help pad stays hidden. The main screen installs its query when it is made and
// removes it when it goes; without one nothing is blocked, so these windows work with or without
// a main screen in the program. Kept in the header so that asking needs no library of the main
// screen's and installing none of the asker's.
#pragma once

using MainScreenBlockedQuery = bool (*)();

// The installed query (null: none), to install or remove one.
inline MainScreenBlockedQuery& MainScreenBlockedHook()
{
    static MainScreenBlockedQuery query = nullptr;
    return query;
}

// Whether the main screen is blocked now; false without a query.
inline bool IsMainScreenBlocked()
{
    const MainScreenBlockedQuery query = MainScreenBlockedHook();
    return query && query();
}
