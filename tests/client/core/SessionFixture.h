// A client pointed at the HTTPS test service on all three endpoints, with an account to log in.
#pragma once

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "HttpPosterSupport.h"
#include "SessionStandIns.h"
#include "client/core/ServiceEndpoints.h"

namespace clienttest {

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        httptest::WithoutProxies();
        ASSERT_TRUE(service.running()) << service.why();
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = service.port();
        settings.caFile = service.caFile().string();
        SetServiceSettings(settings);
        SessionCalls().Reset();
        client = MakeClient(service, dir);
    }
    void TearDown() override { client.reset(); }

    // Seeds harriet with the players; the answer's account id and player ids.
    Json::Value Seed(const Json::Value& players = Json::arrayValue)
    {
        const Json::Value seeded = service.seedAccount("harriet", "s3cret", players);
        client->SetLogin(u"harriet", u"s3cret");
        return seeded;
    }
    static Json::Value Player(const std::string& name, bool isDefault)
    {
        Json::Value p;
        p["PlayerName"] = name;
        p["DefaultPlayer"] = isDefault;
        return p;
    }
    // Logs in with one player and forgets the requests so far.
    void LogIn()
    {
        Json::Value players(Json::arrayValue);
        players.append(Player("Harriet", true));
        accountID = Seed(players)["account_id"].asInt();
        ASSERT_EQ(client->Login(), 0);
        service.requestLog(true);
    }

    bxtest::WebService service;
    bxtest::TempDir dir;
    std::unique_ptr<QPL_CLIENT> client;
    int accountID = 0;
};

} // namespace clienttest
