// The channel record's user-list rules.
#include "client/multiplayer/CQPL_IRCChannel.h"

#include <algorithm>

#include "client/core/TextConversion.h"
#include "client/core/TextUtils.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

// The constructor runs this too, so a new record starts with no change to report; a name has to be
// assigned after it, not before.
void CQPL_IRCChannel::Reset()
{
    name.clear();
    usersChanged = 0;
    namesInProgress = 0;
    users.clear();
    m_capLogged = false;
}

bool CQPL_IRCChannel::Append(const std::u16string& user)
{
    // The cap is tested before the push, so the list never grows past kMaxUsers through here.
    // m_capLogged keeps a flood of names from flooding the log as well.
    if (users.size() >= kMaxUsers) {
        if (!m_capLogged)
            ConsoleDebugMessage("IRC: the user list of %s is full (%zu names); further names are dropped",
                                ToUtf8(name.c_str()).c_str(), kMaxUsers);
        m_capLogged = true;
        return false;
    }
    users.push_back(user);
    return true;
}

void CQPL_IRCChannel::AddNames(const std::vector<std::u16string>& names)
{
    // Only the first reply of a listing clears the old names; later ones find the flag set and add
    // to them. An empty list also counts as a fresh start.
    if (!namesInProgress || users.empty()) {
        namesInProgress = 1;
        users.clear();
        m_capLogged = false;
    }
    // Append fails only when the list is full, so the remaining names would fail too.
    for (const auto& n : names)
        if (!Append(n))
            break;
    SortUsers();
    usersChanged = 1;
}

void CQPL_IRCChannel::AddUser(const std::u16string& user)
{
    // A name already listed leaves usersChanged alone, so listeners are not called for nothing.
    for (const auto& u : users)
        if (CompareNoCase(u, user) == 0)
            return;
    if (!Append(user))
        return;
    SortUsers();
    usersChanged = 1;
}

int CQPL_IRCChannel::RemoveUser(const std::u16string& user)
{
    for (auto it = users.begin(); it != users.end(); ++it) {
        if (CompareNoCase(*it, user) == 0) {
            users.erase(it);
            usersChanged = 1;
            return 1;
        }
    }
    return 0;
}

void CQPL_IRCChannel::SortUsers()
{
    // Being stable, the sort keeps names that differ only in case in their order of arrival.
    std::stable_sort(users.begin(), users.end(), WStringLessNoCase);
}

int CQPL_IRCChannel::NotifyUsers(ChannelUserListListener listener)
{
    if (!usersChanged)
        return 0;
    usersChanged = 0;
    int32_t count = 0;
    char16_t** list = MakeUserListArray(users, count);
    // A null array for a list with names means it could not be built; for an empty list null is
    // the normal result.
    if (!list && !users.empty())
        return 0;
    // An emptied list is handed out too, as a null array with the count 0.
    if (listener)
        listener(name.c_str(), list, count);
    else if (list)
        FreeStringArray(&list, count);
    return 1;
}

char16_t** MakeUserListArray(const std::vector<std::u16string>& users, int32_t& count)
{
    char16_t** list = nullptr;
    int made = 0;
    count = 0;
    if (!WStringVectorToWideArray(users, &list, &made))
        return nullptr;
    count = made;
    return list;
}
