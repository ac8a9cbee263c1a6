// The social-network client: the player's authorisation (the network's dialog in the overlay's
// web page, the maker's code page polled once a second, the access tokens and the user check),
// kept in the preferences, and the upload of a picture with a message on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PrefsFile;

// The shell's hand-over operations through which the client reports. The upload's two run on
// the upload thread and may only start processes.
class FacebookShellLink {
public:
    virtual ~FacebookShellLink() = default;
    virtual void OnFacebookAuthorized() = 0;
    virtual void OnFacebookAuthorizationEnded() = 0;      // refused
    virtual void OnFacebookAuthorizationTimeout() = 0;
    virtual void OnFacebookPostSucceeded() = 0;
    virtual void OnFacebookPostFailed() = 0;
};

class FacebookClient {
public:
    enum State : int32_t { kReady = 1, kWaiting = 2, kAuthorized = 3, kTimedOut = 4, kRefused = 5 };
    static constexpr double kWaitLimitSeconds = 3600.0;
    static constexpr const char* kSection = "FacebookSettings";

    FacebookClient();
    // Waits for an upload still under way.
    ~FacebookClient();
    FacebookClient(const FacebookClient&) = delete;
    FacebookClient& operator=(const FacebookClient&) = delete;

    // Stores the six configuration texts: redirect URI (the maker's page that receives the
    // network's redirect), poll URL (the maker's page that hands the code over), refusal and
    // pending markers, application id and application secret (never logged).
    void Configure(const char* redirectUri, const char* pollUrl, const char* refusalMarker, const char* pendingMarker,
                   const char* applicationId, const char* applicationSecret);
    // The network's graph interface and dialog origins ("https://host[:port]").
    void SetNetworkOrigins(const std::string& graph, const std::string& dialog);
    void SetShell(FacebookShellLink* shell) { m_shell = shell; }
    // Where "FacebookSettings" is kept (the game's preferences); or a source asked at each use
    // while no file is set (the preferences open after the client is configured).
    void SetSettings(PrefsFile* settings) { m_settings = settings; }
    void SetSettingsSource(PrefsFile* (*source)()) { m_settingsSource = source; }
    // The platform's user id and overlay web page (the Steam platform's by default).
    void SetPlatform(std::function<uint64_t()> userId, std::function<void(const char*)> openWebPage);

    // False while the application id or secret is missing: nothing is then requested.
    bool IsConfigured() const { return !m_applicationId.empty() && !m_applicationSecret.empty(); }
    int32_t GetState() const { return m_state.load(); }
    const std::string& GetUserId() const { return m_userId; }

    void RefreshAuthorization();
    void StartAuthorization();
    // Once per frame, main thread.
    void Tick(float elapsedSeconds);
    bool RequestTokens();
    bool RequestApplicationToken();
    bool RequestUserToken();
    bool CheckUser();
    bool PollForCode();

    // Starts the upload thread with copies of the user id, the user token, the path and the
    // message; false (nothing started) while another upload runs or the client is not authorised.
    bool StartUpload(const std::string& picturePath, const std::string& message);
    // Waits for the upload thread, if any (tests and shut-down).
    void WaitForUpload();

private:
    struct UploadRecord {
        std::string userId, userToken, picturePath, message;
    };

    PrefsFile* Settings() const { return m_settings ? m_settings : m_settingsSource ? m_settingsSource() : nullptr; }
    std::string ReadSetting(const char* key) const;
    void WriteSetting(const char* key, const std::string& value);
    std::string Fetch(const std::string& url, const char* what);
    std::string NewStateValue();
    void Upload(UploadRecord record);

    std::string m_redirectUri, m_pollUrl, m_refusalMarker = "-1", m_pendingMarker = "-2";
    std::string m_applicationId, m_applicationSecret;
    std::string m_graphOrigin = "https://graph.facebook.com";
    std::string m_dialogOrigin = "https://www.facebook.com";
    std::atomic<int32_t> m_state{kReady};
    int32_t m_lastTickState = kReady;
    double m_subSecond = 0.0;
    double m_waitTotal = 0.0;
    std::string m_stateValue;          // this authorisation's state value, never stored
    std::string m_userToken, m_applicationToken, m_userId;
    FacebookShellLink* m_shell = nullptr;
    PrefsFile* m_settings = nullptr;
    PrefsFile* (*m_settingsSource)() = nullptr;
    std::function<uint64_t()> m_platformUserId;
    std::function<void(const char*)> m_openWebPage;
    std::mutex m_uploadLock;
    std::thread m_upload;
    std::atomic<bool> m_uploading{false};
    std::atomic<bool> m_renewUser{false};   // the upload was refused: check the user again
};

// The one client of the game, made on first use with the game's preferences: "FacebookSettings"
// there, and in section "Online" "SocialGraphOrigin", "SocialDialogOrigin" (the network's, by
// default) and "CertificateAuthorities" (a PEM file; empty trusts the system's store).
FacebookClient* GetFacebookClient();
