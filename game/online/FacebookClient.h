// The social-network client: its settings (the online data service's pages and the
// application's identity), kept process-wide.
#pragma once

class FacebookClient {
public:
    // Stores the six configuration texts: save page, get page, two further texts, application
    // id and application secret (the secret is never logged).
    void Configure(const char* savePage, const char* getPage, const char* first, const char* second,
                   const char* applicationId, const char* applicationSecret);
};

// The one client; null while the online services are not part of the program.
FacebookClient* GetFacebookClient();
