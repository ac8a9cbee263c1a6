// The game's one social-network client. It is configured before the preferences open, so it
// finds them (and the network's origins and the trusted authorities kept there) when it first
// needs them.
#include "game/online/FacebookClient.h"

#include <mutex>

#include "engine/foundation/PrefsFile.h"
#include "game/online/FetchUrlText.h"
#include "game/shell/Preferences.h"

namespace {

FacebookClient* g_client = nullptr;

PrefsFile* GamePreferences()
{
    PrefsFile* prefs = GetPreferences();
    static std::once_flag applied;
    if (prefs) {
        std::call_once(applied, [prefs] {
            g_client->SetNetworkOrigins(prefs->ReadString("Online", "SocialGraphOrigin", "https://graph.facebook.com"),
                                        prefs->ReadString("Online", "SocialDialogOrigin", "https://www.facebook.com"));
            HttpPoster::SetCaFile(prefs->ReadString("Online", "CertificateAuthorities", ""));
        });
    }
    return prefs;
}

} // namespace

FacebookClient* GetFacebookClient()
{
    static FacebookClient* client = [] {
        g_client = new FacebookClient;   // lives to the process's end, like the shell that ticks it
        g_client->SetSettingsSource(GamePreferences);
        return g_client;
    }();
    return client;
}
