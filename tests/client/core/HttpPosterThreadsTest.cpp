// Several threads post at once, each with its own CHttpPoster, while another object is aborted
// in flight (run under ThreadSanitizer: the pool, the proxy state and the layer's registry).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HttpPosterSupport.h"
#include "client/core/CHttpPoster.h"

TEST(HttpPosterThreads, ThreadsPostAtOnceAndAnAbortEndsOnlyItsExchange)
{
    httptest::WithoutProxies();
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    CHttpPoster::SetCaFile(service.caFile().string());
    const std::string file(300000, 'f');
    const std::u16string fileUrl = httptest::Wide(httptest::ServeFile(service, file));
    const std::u16string url = httptest::Wide(service.serviceUrl());

    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                if (t % 2) {
                    std::u16string reply;
                    CHttpPoster poster(u"agent", url, u"", u"");
                    if (poster.PostText(httptest::Wide(httptest::LoginDocument("user" + std::to_string(t), "pw")), reply) != 0
                        || reply.find(u"<ResponseCode>5001</ResponseCode>") == std::u16string::npos)
                        ++failures;
                } else {
                    void* block = nullptr;
                    uint32_t length = 0;
                    std::u16string status;
                    CHttpPoster poster(u"agent", fileUrl, u"", u"");
                    if (poster.DownloadToMemory(&block, &length, status) != 0 || length != file.size())
                        ++failures;
                    CHttpPoster::FreeDownloadedBlock(block);
                }
            }
        });

    // One more exchange waits on a slow reply and is aborted from this thread.
    Json::Value delay;
    delay["seconds"] = 6;
    service.fault("files", "delay_headers", delay);
    CHttpPoster slow(u"agent", fileUrl, u"", u"");
    std::atomic<uint32_t> slowResult{0};
    std::thread waiter([&] {
        void* block = nullptr;
        uint32_t length = 0;
        std::u16string status;
        slowResult = slow.DownloadToMemory(&block, &length, status);
        CHttpPoster::FreeDownloadedBlock(block);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    slow.Abort();
    waiter.join();
    for (std::thread& t : threads)
        t.join();
    // The delayed reply may have gone to one of the downloaders instead; either way no failure but the abort.
    EXPECT_TRUE(slowResult == 12017u || slowResult == 0u) << slowResult;
    EXPECT_EQ(failures.load(), 0);
    service.takeProblems();
}
