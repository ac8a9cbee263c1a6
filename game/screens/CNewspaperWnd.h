// The newspaper popup (popup kind 22): a front page over the map about one event, an interview, an
// activist's exploit, a negative ad or the election result. One paper is open at a time: a paper
// arriving while one is open writes its page over the open one without showing it again.
//
// The open mark is cleared whenever the window hides, however it was hidden (the done button, the
// shell hiding every game window, a movie), so a later paper, the election's among them, always
// shows.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CBXPopupManager;
class CNewspaperMsg;
class classPlayer;

class CNewspaperWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kBackground, kName, kHeadline, kStory, kOverlay, kPortrait, kDone, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 22;
    static constexpr int32_t kSummaryMode = 19;
    // The fixed paper of the activist and election pages.
    static constexpr int32_t kFixedPaper = 4;

    explicit CNewspaperWnd(MWin* parent);
    ~CNewspaperWnd() override;

    void Initialize() override;
    // Shows the paper and plays its sound, unless a paper is already open.
    void Show() override;
    void OnHide() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Writes the page the payload calls for (null: nothing).
    void ApplyPayload(const CNewspaperMsg* message);
    void ShowInterviewPage(int32_t player, const std::string& showName, const float points[3], float rating);
    void ShowActivistPage(const std::string& story, int32_t player);
    void ShowAdPage(int32_t player, const std::string& issueName);
    void ShowElectionPage(int32_t winner);
    // The done button: hides the paper; after the election page, on to the summary.
    void Close();

    bool IsOpen() const { return m_open; }
    bool IsElectionPage() const { return m_election; }
    const std::string& GetPaperName() const { return m_name; }
    const std::string& GetHeadline() const { return m_headline; }
    const std::string& GetStory() const { return m_story; }

protected:
    // A whole number in lo..hi, uniform.
    virtual int32_t Draw(int32_t lo, int32_t hi);
    virtual void PlayPaperSound();
    // The election's music: the campaign's stops and the result's theme plays.
    virtual void PlayResultMusic(bool won);
    virtual void SetActionMode(int32_t mode);

private:
    void WritePage(int32_t player, int32_t paper, const std::string& headline, const std::string& story, const char* done);
    std::string PageText(const std::string& key, const std::string& argument) const;

    std::string m_name, m_headline, m_story;
    bool m_open = false;
    bool m_election = false;
    std::mt19937 m_random{std::random_device{}()};
};

// The newspaper popup when it exists, else null.
CNewspaperWnd* FindNewspaperWnd();
// Registers the paper for popup kind 22 with the manager (null: nothing).
void RegisterNewspaper(CBXPopupManager* popups, CNewspaperWnd* window);
