// A logged-in client that the exports reach, talking to the HTTPS test service. The client is
// made and logged in directly and handed to the library as its client; once the library's own
// initialisation and login exports exist, only SetUp changes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../core/SessionFixture.h"
#include "client/core/BlockRegistry.h"
#include "client/core/QPL_CLIENT.h"

namespace exporttest {

class ExportSession : public clienttest::SessionFixture {
protected:
    void SetUp() override
    {
        clienttest::SessionFixture::SetUp();
        client->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
        ASSERT_NO_FATAL_FAILURE(LogIn());
        SetQPLClient(client.get());
        liveAtStart = BlockRegistry::LiveCount();
    }
    void TearDown() override
    {
        SetQPLClient(nullptr);
        clienttest::SessionFixture::TearDown();
    }

    // Library blocks handed out by this test and not given back.
    size_t Leaked() const { return BlockRegistry::LiveCount() - liveAtStart; }
    // Seeds the social model (see the service's seed_social).
    void SeedSocial(const Json::Value& social)
    {
        Json::Value seed;
        seed["social"] = social;
        service.control("seed", seed);
    }
    // Another account; its id.
    int SeedAccount(const std::string& name)
    {
        Json::Value seed;
        Json::Value account;
        account["login"] = name;
        account["password"] = "pw";
        account["username"] = name;
        seed["accounts"].append(account);
        return service.control("seed", seed)["accounts"][0]["account_id"].asInt();
    }
    // The operations the service received since the last look.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out = clienttest::Operations(service);
        service.requestLog(true);
        return out;
    }

    size_t liveAtStart = 0;
};

inline std::string Narrow(const char16_t* text) { return text ? clienttest::Narrow(text) : "(null)"; }
inline std::string Str(const char* text) { return text ? text : "(null)"; }

} // namespace exporttest
