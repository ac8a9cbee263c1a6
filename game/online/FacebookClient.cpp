// FacebookClient: authorisation state machine on the main thread, token steps through
// FetchUrlText, and the photo upload (the HTTP layer's multipart post, certificates checked) on its own
// thread. Secrets, codes and tokens travel only in HTTPS requests: what is logged of a URL is its
// path.
#include "game/online/FacebookClient.h"

#include <sys/random.h>

#include <cinttypes>
#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "game/online/FetchUrlText.h"
#include "game/online/SocialReplies.h"
#include "game/shell/SteamPlatform.h"
#include "platform/http/FormFilePost.h"
#include "platform/win32/PathResolver.h"

namespace {

// Takes a player from no login to a checked user id, then posts pictures in that user's name.
// StartAuthorization opens the dialog and enters the waiting state; from there Tick polls for a
// code, and RequestTokens chains application token, user token and user check, each step returning
// early when its result is already held. The code and the user token are kept in the settings, so
// a later run can resume without the dialog. The upload thread works on copies and reports back
// through atomics and the shell link.
constexpr const char* kUserCode = "FacebookUserCode";
constexpr const char* kUserAccessToken = "FacebookUserAccessToken";

} // namespace

FacebookClient::FacebookClient()
{
    // Both defaults look Steam up at each call, so it may come up after this object is built.
    // Without it the id is 0 and no page opens.
    m_platformUserId = [] {
        SteamPlatform* steam = SteamPlatform::Instance();
        return steam ? steam->GetUserId() : 0;
    };
    m_openWebPage = [](const char* address) {
        if (SteamPlatform* steam = SteamPlatform::Instance())
            steam->OpenOverlayWebPage(address);
    };
}

FacebookClient::~FacebookClient()
{
    // The thread runs a member function of this object, and destroying a std::thread that is still
    // joinable ends the process.
    WaitForUpload();
    std::fill(m_applicationSecret.begin(), m_applicationSecret.end(), '\0');
}

void FacebookClient::Configure(const char* redirectUri, const char* pollUrl, const char* refusalMarker,
                               const char* pendingMarker, const char* applicationId, const char* applicationSecret)
{
    // A null argument becomes an empty text, which also replaces the markers' defaults "-1" and
    // "-2".
    m_redirectUri = redirectUri ? redirectUri : "";
    m_pollUrl = pollUrl ? pollUrl : "";
    m_refusalMarker = refusalMarker ? refusalMarker : "";
    m_pendingMarker = pendingMarker ? pendingMarker : "";
    m_applicationId = applicationId ? applicationId : "";
    std::fill(m_applicationSecret.begin(), m_applicationSecret.end(), '\0');
    m_applicationSecret = applicationSecret ? applicationSecret : "";
    // This token belongs to the previous id and secret; if it stayed, RequestApplicationToken
    // would return early with it.
    m_applicationToken.clear();
}

void FacebookClient::SetNetworkOrigins(const std::string& graph, const std::string& dialog)
{
    // Paths are appended with their own leading slash, so an origin must not end in one.
    m_graphOrigin = graph;
    m_dialogOrigin = dialog;
}

void FacebookClient::SetPlatform(std::function<uint64_t()> userId, std::function<void(const char*)> openWebPage)
{
    m_platformUserId = std::move(userId);
    m_openWebPage = std::move(openWebPage);
}

std::string FacebookClient::ReadSetting(const char* key) const
{
    PrefsFile* settings = Settings();
    return settings ? settings->ReadString(kSection, key, "") : std::string();
}

void FacebookClient::WriteSetting(const char* key, const std::string& value)
{
    PrefsFile* settings = Settings();
    // Only the key is logged, because the value may be a code or a token.
    if (settings && !settings->WriteString(kSection, key, value.c_str()))
        DebugMessage("FacebookClient: the setting %s could not be written", key);
}

std::string FacebookClient::Fetch(const std::string& url, const char* what)
{
    DebugMessage("FacebookClient: %s (%s)", what, UrlForLog(url).c_str());
    std::string reply;
    // The result of the fetch is not looked at here; callers judge by the reply text alone.
    FetchUrlText(url.c_str(), &reply);
    return reply;
}

std::string FacebookClient::NewStateValue()
{
    // Whoever knows the state value can take the code from the maker's page: 128 random bits.
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop fills the rest. An empty return
    // makes StartAuthorization stop before it enters the waiting state.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            return std::string();
        got += static_cast<size_t>(n);
    }
    // The longest text fits: 20 digits, the underscore and 32 hex digits make 53 characters, plus
    // the terminator. User 7 with a first byte of 10 gives "7_0a...".
    char text[64];
    int length = std::snprintf(text, sizeof text, "%" PRIu64 "_", m_platformUserId ? m_platformUserId() : 0);
    for (unsigned char b : bytes)
        length += std::snprintf(text + length, sizeof text - length, "%02x", b);
    return std::string(text, length);
}

void FacebookClient::RefreshAuthorization()
{
    m_state = kReady;
    // The upload thread only raises this flag; the id itself is emptied here, on the caller's
    // side. Without that CheckUser would return early and never ask the network again.
    if (m_renewUser.exchange(false))
        m_userId.clear();
    // RequestUserToken screens out only the pending marker, so a refusal left in the settings
    // would be sent to the network as a code.
    if (!m_refusalMarker.empty() && ReadSetting(kUserCode) == m_refusalMarker)
        WriteSetting(kUserCode, "");
    RequestTokens();
}

void FacebookClient::StartAuthorization()
{
    RefreshAuthorization();
    // Stored tokens may already have been enough, in which case the state is authorised and no
    // dialog is needed.
    if (m_state != kReady)
        return;
    if (!IsConfigured()) {
        DebugMessage("FacebookClient: no application identity is set; the authorisation cannot start");
        return;
    }
    m_stateValue = NewStateValue();
    if (m_stateValue.empty())
        return;
    m_state = kWaiting;
    const std::string url = m_dialogOrigin + "/dialog/oauth?client_id=" + social::EscapeQueryValue(m_applicationId) +
                            "&display=popup&scope=publish_stream&redirect_uri=" +
                            social::EscapeQueryValue(m_redirectUri) + "&state=" + social::EscapeQueryValue(m_stateValue);
    DebugMessage("FacebookClient: the authorisation dialog opens (%s)", UrlForLog(url).c_str());
    if (m_openWebPage)
        m_openWebPage(url.c_str());
}

void FacebookClient::Tick(float elapsedSeconds)
{
    // One snapshot serves the whole pass: a state set below, such as a refusal found by the poll,
    // is reported at the next tick.
    const int32_t state = m_state.load();
    switch (state) {
    case kWaiting:
        m_subSecond += elapsedSeconds > 0 ? elapsedSeconds : 0;
        // With frames of 0.25 s the fifth one polls, as 1.0 does not exceed the limit but 1.25
        // does. The full 1.25 goes into the total, so no waiting time is lost.
        if (m_subSecond > 1.0) {
            m_waitTotal += m_subSecond;
            m_subSecond = 0.0;
            if (m_waitTotal > kWaitLimitSeconds) {
                m_waitTotal = 0.0;
                m_state = kTimedOut;
            } else if (PollForCode()) {
                // If a step fails the state stays waiting and the next poll tries again; a code
                // still stored makes PollForCode succeed without a fetch.
                RequestTokens();
            }
        }
        break;
    case kAuthorized:
        // Reports the entry into the state once. A refresh that drops to ready and returns to
        // authorised between two ticks is not reported again.
        if (m_lastTickState != kAuthorized && m_shell)
            m_shell->OnFacebookAuthorized();
        break;
    case kTimedOut:
        m_stateValue.clear();   // the wait is over: the code page is not asked for this state again
        if (m_shell)
            m_shell->OnFacebookAuthorizationTimeout();
        // Set after the shell's call, so an authorisation started from inside that call would be
        // overwritten here.
        m_state = kReady;
        break;
    case kRefused:
        m_stateValue.clear();
        if (m_shell)
            m_shell->OnFacebookAuthorizationEnded();
        m_state = kReady;
        break;
    default:
        break;
    }
    m_lastTickState = state;
}

bool FacebookClient::RequestTokens()
{
    // The order matters: the check needs the user token. Without a configured identity the chain
    // stops at the first step, even if a user token is stored.
    if (RequestApplicationToken() && RequestUserToken() && CheckUser()) {
        m_stateValue.clear();
        m_state = kAuthorized;
        return true;
    }
    return false;
}

bool FacebookClient::RequestApplicationToken()
{
    if (!m_applicationToken.empty())
        return true;
    if (!IsConfigured())
        return false;
    const std::string reply = Fetch(m_graphOrigin + "/oauth/access_token?method=get&client_id=" +
                                        social::EscapeQueryValue(m_applicationId) + "&client_secret=" +
                                        social::EscapeQueryValue(m_applicationSecret) +
                                        "&grant_type=client_credentials",
                                    "application token");
    if (social::ReplyHasError(reply))
        return false;
    // Kept in memory only, unlike the user token.
    return social::ReadTokenText(reply, &m_applicationToken);
}

bool FacebookClient::RequestUserToken()
{
    if (m_userToken.empty())
        m_userToken = ReadSetting(kUserAccessToken);
    // Memory comes first, then the settings, and only then is a stored code exchanged for a token.
    if (m_userToken.empty() && IsConfigured()) {
        const std::string code = ReadSetting(kUserCode);
        if (!code.empty() && code != m_pendingMarker) {
            // OAuth expects the same redirect URI here as in the dialog request, so it must not be
            // reconfigured in between.
            const std::string reply = Fetch(m_graphOrigin + "/oauth/access_token?client_id=" +
                                                social::EscapeQueryValue(m_applicationId) + "&client_secret=" +
                                                social::EscapeQueryValue(m_applicationSecret) + "&code=" +
                                                social::EscapeQueryValue(code) + "&redirect_uri=" +
                                                social::EscapeQueryValue(m_redirectUri),
                                            "user token");
            if (social::ReplyHasError(reply)) {
                // Erasing the rejected code lets PollForCode ask the page again instead of
                // offering the same one.
                WriteSetting(kUserCode, "");
            } else if (social::ReadTokenText(reply, &m_userToken)) {
                WriteSetting(kUserAccessToken, m_userToken);
            }
        }
    }
    return !m_userToken.empty();
}

bool FacebookClient::CheckUser()
{
    if (!m_userId.empty())
        return true;
    const std::string reply =
        Fetch(m_graphOrigin + "/me?method=get&access_token=" + social::EscapeQueryValue(m_userToken), "user check");
    if (social::ReadJsonId(reply, &m_userId))
        return true;
    // A token the network does not take is forgotten, so the next authorisation starts over.
    m_userId.clear();
    m_userToken.clear();
    // The stored copy has to go too, or RequestUserToken would read the same token back.
    WriteSetting(kUserAccessToken, "");
    return false;
}

bool FacebookClient::PollForCode()
{
    const std::string stored = ReadSetting(kUserCode);
    if (!stored.empty() && stored != m_pendingMarker)
        return true;
    if (m_stateValue.empty() || m_pollUrl.empty())
        return false;
    const std::string reply =
        Fetch(m_pollUrl + "?state=" + social::EscapeQueryValue(m_stateValue), "code poll");
    // What the page gives is kept in the settings: only a marker or a plain code is.
    if (!social::IsAcceptableCode(reply))
        return false;
    if (reply == m_refusalMarker)
        m_state = kRefused;
    // The code is stored but false is returned, so the tokens are requested at the following poll,
    // which finds it in the settings. A stored pending marker does not count as a code and is
    // replaced by a later reply.
    WriteSetting(kUserCode, reply);
    return false;
}

bool FacebookClient::StartUpload(const std::string& picturePath, const std::string& message)
{
    std::lock_guard<std::mutex> hold(m_uploadLock);
    if (m_uploading || m_userId.empty() || m_userToken.empty())
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the process. The join may still wait for the shell's callback, which runs after
    // m_uploading falls.
    if (m_upload.joinable())
        m_upload.join();
    // Raised before the thread starts, so that the thread's own reset cannot be overwritten.
    m_uploading = true;
    m_upload = std::thread(&FacebookClient::Upload, this, UploadRecord{m_userId, m_userToken, picturePath, message});
    return true;
}

void FacebookClient::WaitForUpload()
{
    // The lock is held during the join. The shell's post callbacks must call neither this nor
    // StartUpload, since they run on the very thread being joined.
    std::lock_guard<std::mutex> hold(m_uploadLock);
    if (m_upload.joinable())
        m_upload.join();
}

void FacebookClient::Upload(UploadRecord record)
{
    FormFilePost post;
    post.url = m_graphOrigin + "/" + record.userId + "/photos?method=post&access_token=" +
               social::EscapeQueryValue(record.userToken) + "&message=" + social::EscapeQueryValue(record.message);
    post.field = "image";
    // The game names the file the Windows way; the transport opens it itself.
    bx::path::ResolveExisting(record.picturePath.c_str(), post.filePath);
    post.connectTimeoutMs = HttpPoster::kTimeoutMs;
    post.maxReplyBytes = social::kMaxReplyBytes;
    std::string reply, error;
    const bool sent = BxHttpPostFormFile(post, &reply, &error) != FALSE;
    if (!sent)
        DebugMessage("FacebookClient: the upload failed: %s", error.c_str());
    std::fill(record.userToken.begin(), record.userToken.end(), '\0');
    const social::UploadOutcome outcome = sent ? social::ReadUploadReply(reply) : social::UploadOutcome::Failed;
    if (outcome == social::UploadOutcome::Rejected) {
        // m_userId is left alone because the main thread uses it; the next RefreshAuthorization
        // acts on the flag.
        m_renewUser = true;
        m_state = kReady;
    }
    // Lowered before the shell is told, so a new upload prompted by the report is not turned down
    // as still running.
    m_uploading = false;
    if (!m_shell)
        return;
    // A rejected upload is reported as a failure too; only the renew flag tells the two apart.
    if (outcome == social::UploadOutcome::Posted)
        m_shell->OnFacebookPostSucceeded();
    else
        m_shell->OnFacebookPostFailed();
}
