// Listener functions for the chat tests that record what a client handed out; N keeps the
// records of several clients apart.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/core/TextConversion.h"

namespace irctest {

// Records what chat clients pass to their listeners, so that a test can poll for a result. The
// listener functions copy texts and user lists into the Capture chosen by their number N, under
// its mutex, and the query methods take the same mutex to search them. WaitUntil supplies the
// polling loop. The mutex is not recursive: code that holds it to walk the vectors itself must not
// call a method of the same Capture meanwhile.
struct Capture {
    std::mutex lock;
    std::vector<std::pair<std::u16string, std::u16string>> channelLines;   // (channel, text)
    std::vector<std::u16string> lines;
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> channelLists;
    std::vector<std::vector<std::u16string>> lists;

    void Clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        channelLines.clear();
        lines.clear();
        channelLists.clear();
        lists.clear();
    }
    bool HasLine(const std::u16string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& l : lines)
            if (l == text)
                return true;
        return false;
    }
    bool HasChannelLine(const std::u16string& channel, const std::u16string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& [c, l] : channelLines)
            if (c == channel && l == text)
                return true;
        return false;
    }
    // The latest list handed out for the channel (empty channel: the one-channel lists).
    bool LatestList(const std::u16string& channel, std::vector<std::u16string>& out)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (channel.empty()) {
            if (lists.empty())
                return false;
            out = lists.back();
            return true;
        }
        // Searched from the back so that the newest list wins: after lists of 2 and then 3 names
        // for one channel, the 3 names come out. Without a match, out stays untouched.
        for (auto it = channelLists.rbegin(); it != channelLists.rend(); ++it)
            if (it->first == channel) {
                out = it->second;
                return true;
            }
        return false;
    }
};

template <int N>
Capture& Captured()
{
    // One object for each N, kept until the program ends, so records outlive their client and a
    // reused N needs Clear first.
    static Capture capture;
    return capture;
}

template <int N>
void OnChannelMessage(const char16_t* channel, const char16_t* text)
{
    std::lock_guard<std::mutex> hold(Captured<N>().lock);
    // Null is stored as an empty string, since building a std::u16string from a null pointer is
    // undefined.
    Captured<N>().channelLines.emplace_back(channel ? channel : u"", text ? text : u"");
}

template <int N>
void OnMessage(const char16_t* text)
{
    std::lock_guard<std::mutex> hold(Captured<N>().lock);
    Captured<N>().lines.emplace_back(text ? text : u"");
}

// The channel form owns the array it receives.
template <int N>
void OnChannelUsers(const char16_t* channel, char16_t** users, int32_t count)
{
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(users[i] ? users[i] : u"");
    // The names are copied out first, because the array must not be read after this call.
    FreeStringArray(&users, count);
    std::lock_guard<std::mutex> hold(Captured<N>().lock);
    Captured<N>().channelLists.emplace_back(channel ? channel : u"", names);
}

// The one-channel form only borrows it.
template <int N>
void OnUsers(char16_t** users, int32_t count)
{
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(users[i] ? users[i] : u"");
    std::lock_guard<std::mutex> hold(Captured<N>().lock);
    Captured<N>().lists.push_back(names);
}

// Polls the condition every 10 ms for up to 'seconds'.
template <typename Condition>
bool WaitUntil(Condition condition, int seconds = 10)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last check after the deadline: the condition runs at least once even with 0 seconds, and a
    // result that came during the final sleep still counts.
    return condition();
}

} // namespace irctest
