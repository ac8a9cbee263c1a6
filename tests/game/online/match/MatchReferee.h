// Two players of one match as two processes: this test program started again once per player,
// each run picking its part by a test filter and the role in its environment (optionally inside a
// network namespace); a third program beside the match may take slot 2. The referee relays each
// player's step lines to every other through pipes,
// keeps each player's output in the artefact folder when a part fails, and stops every process it
// started by its id within the bound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace match {

class MatchReferee {
public:
    // The artefact folder's part of this match ("lan_match").
    explicit MatchReferee(std::string name);
    ~MatchReferee();
    MatchReferee(const MatchReferee&) = delete;
    MatchReferee& operator=(const MatchReferee&) = delete;

    static constexpr int kSlots = 3;

    // Starts this program as the player of the slot (0 to 2) in the role, running only the
    // filter's test; inside the named network namespace unless it is empty.
    bool Start(int slot, const std::string& role, const std::string& filter, const std::string& networkNamespace,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
    // The player of the slot may end by a kill once it told the step (it counts as passed then).
    void MayBeKilledAfter(int slot, std::string step) { m_players[slot].killedAfter = std::move(step); }
    // Relays step lines until every player started ended or the bound passed; a player still
    // running then is stopped. When one player fails the others are told (their pipes close) and
    // given a short while to end. Whether all ended successfully.
    bool Run(std::chrono::seconds bound);
    // Called with each step a player tells, as it passes; a line it answers (when not empty) is
    // told to every player, the teller too.
    void OnStep(std::function<std::string(int slot, const std::string& step)> hook) { m_onStep = std::move(hook); }
    // The steps each player sent, in order (for the test's own checks).
    const std::vector<std::string>& Steps(int slot) const { return m_players[slot].steps; }
    // Where the players' output and screenshots go.
    std::filesystem::path Folder() const { return m_folder; }
    std::string Output(int slot) const;

private:
    struct Player {
        std::string role;
        pid_t pid = -1;
        int toPlayer = -1;     // the referee writes the other's steps here
        int fromPlayer = -1;   // and reads the player's steps here
        std::string pending;
        std::vector<std::string> steps;
        bool ended = false;
        bool passed = false;
        std::string killedAfter;
    };
    void Relay(int slot);
    void Reap(int slot, bool block);
    void Stop(int slot);

    std::filesystem::path m_folder;
    Player m_players[kSlots];
    std::function<std::string(int, const std::string&)> m_onStep;
};

// $BX_ARTEFACT_DIR/<name>, else "artefacts/<name>" under the working folder.
std::filesystem::path MatchArtefactFolder(const std::string& name);

}  // namespace match
