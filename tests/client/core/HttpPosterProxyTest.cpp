// The transport's proxy choice (process-wide, so a program of its own): the user's proxy from
// the environment is used through CONNECT and remembered for later objects.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HttpPosterSupport.h"
#include "client/core/CHttpPoster.h"
#include "support/ConnectProxy.h"

TEST(HttpPosterProxy, TheNamedProxyIsUsedAndRemembered)
{
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::ConnectProxy proxy;
    ASSERT_TRUE(proxy.running());
    httptest::WithoutProxies();
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    setenv("no_proxy", "bypassed.invalid", 1);   // a proxy is taken only with a bypass list beside it
    CHttpPoster::SetCaFile(service.caFile().string());

    const std::u16string url = httptest::Wide(service.serviceUrl());
    const std::u16string request = httptest::Wide(httptest::LoginDocument("a", "b"));
    std::u16string reply;
    ASSERT_EQ(CHttpPoster(u"agent", url, u"", u"").PostText(request, reply), 0u);
    EXPECT_NE(reply.find(u"<ResponseCode>5001</ResponseCode>"), std::u16string::npos);
    EXPECT_EQ(CHttpPoster::RememberedProxy(), u"https=http://127.0.0.1:" + httptest::Wide(std::to_string(proxy.port())));

    // Later objects use the remembered proxy, whatever the environment says now.
    httptest::WithoutProxies();
    ASSERT_EQ(CHttpPoster(u"agent", url, u"", u"").PostText(request, reply), 0u);
    const std::string target = "127.0.0.1:" + std::to_string(service.port());
    EXPECT_EQ(proxy.targets(), (std::vector<std::string>{target, target}));
    EXPECT_TRUE(CHttpPoster::ProxyStillTried());
}
