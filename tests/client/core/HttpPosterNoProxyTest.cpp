// The transport's proxy choice after a miss (process-wide, so a program of its own): a first
// session without a usable proxy setting stops proxies for the rest of the process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HttpPosterSupport.h"
#include "client/core/CHttpPoster.h"
#include "support/ConnectProxy.h"

TEST(HttpPosterProxy, AfterAMissNoProxyIsTriedAgain)
{
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::ConnectProxy proxy;
    ASSERT_TRUE(proxy.running());
    httptest::WithoutProxies();
    // A proxy without a bypass list is not taken: the first session goes direct.
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    CHttpPoster::SetCaFile(service.caFile().string());

    const std::u16string url = httptest::Wide(service.serviceUrl());
    const std::u16string request = httptest::Wide(httptest::LoginDocument("a", "b"));
    std::u16string reply;
    ASSERT_EQ(CHttpPoster(u"agent", url, u"", u"").PostText(request, reply), 0u);
    EXPECT_FALSE(CHttpPoster::ProxyStillTried());

    setenv("no_proxy", "bypassed.invalid", 1);
    ASSERT_EQ(CHttpPoster(u"agent", url, u"", u"").PostText(request, reply), 0u);
    EXPECT_TRUE(proxy.targets().empty());
    EXPECT_EQ(CHttpPoster::RememberedProxy(), u"");
    httptest::WithoutProxies();   // the test service's own control client reads them too
}
