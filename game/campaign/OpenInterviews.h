// The deciding machine's record of each side's open interview: which answers a side may still
// give, so that an answer record counts once, for the question its interview is asking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CScenario;

// The interview window asks a question picked from the forum, then the follow-up each answer
// leads to (a response's counter question), and once that chain ends a second picked question
// with its own chain; then the interview is over. The deciding machine does not see which
// question was picked, so a picked question may be any main question of the forum but the one
// asked last; a follow-up is the one the last accepted answer named.
class OpenInterviews {
public:
    static constexpr int32_t kSides = 2;
    static constexpr int32_t kPickedQuestions = 2;

    // Opens the side's interview at a forum slot; an interview the side had open ends.
    void Open(int32_t side, int32_t forumSlot, const std::string& forumTag);
    void Close(int32_t side);
    void Clear();
    bool IsOpen(int32_t side) const;
    // The slot of the side's open interview, or -1.
    int32_t GetSlot(int32_t side) const;
    // True once per question asked: the response (its key, forum and tag) answers the question
    // the side's open interview is asking. An accepted answer moves the interview on to the
    // response's follow-up, the next picked question or its end.
    bool Accept(int32_t side, const char* responseKey, const CScenario& scenario);

private:
    struct Interview {
        bool open = false;
        int32_t slot = -1;
        std::string forum;      // upper case
        std::string followUp;   // key of the question the last answer led to, or empty
        int32_t picked = 0;     // picked questions answered
        // The question the last accepted answer answered (more than one when its response
        // answers several questions of the forum).
        std::vector<std::string> lastAsked;
    };
    static bool Valid(int32_t side) { return side >= 0 && side < kSides; }
    Interview m_sides[kSides];
};
