// One chat channel the IRC client follows: its name and its sorted user list, with the flags
// that say when the list changed and when a NAMES listing is arriving.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CQPL_IRCChannel {
public:
    // Names kept per channel; further names are dropped (the list stays usable).
    static constexpr size_t kMaxUsers = 10000;

    // A user-list listener: (channel, array of new UTF-16 strings, count). The array belongs
    // to the listener (released with FreeStringArray).
    using ChannelUserListListener = void (*)(const char16_t* channel, char16_t** users, int32_t count);

    CQPL_IRCChannel() { Reset(); }
    explicit CQPL_IRCChannel(const std::u16string& channelName) : CQPL_IRCChannel() { name = channelName; }

    void Reset();
    std::vector<std::u16string> GetUsers() const { return users; }

    // One NAMES reply: appended while a listing is in progress, else the names replace the list.
    void AddNames(const std::vector<std::u16string>& names);
    // Appends the name unless an equal one (without regard to case) is listed.
    void AddUser(const std::u16string& user);
    // Removes the first equal name (without regard to case): 1, else 0.
    int RemoveUser(const std::u16string& user);
    // Ascending without regard to case: "+" names, then "@" names, then letters.
    void SortUsers();
    // When the list changed: hands a copy to the listener and clears the flag (1); else 0. An
    // empty list is handed out as a null array and the count 0.
    int NotifyUsers(ChannelUserListListener listener);

    std::u16string name;
    int32_t usersChanged = 0;
    int32_t namesInProgress = 0;
    std::vector<std::u16string> users;

private:
    // Appends without the cap being passed; false (logged once per list) when full.
    bool Append(const std::u16string& user);
    bool m_capLogged = false;
};

// A new array of new UTF-16 strings holding the names; null (count 0) for an empty list or
// when it cannot be made.
char16_t** MakeUserListArray(const std::vector<std::u16string>& users, int32_t& count);
