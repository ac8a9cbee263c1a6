// QPLFreeDownloadedBlock gives a block the transport downloaded back to its pool, with or
// without a client (against the HTTPS test service).
#include "client/api/Norvask.h"
#include "client/core/CHttpPoster.h"
#include "tests/client/core/HttpPosterSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DownloadedBlock, ReleasedThroughTheExportAndThePointerNulled)
{
    httptest::WithoutProxies();
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    CHttpPoster::SetCaFile(service.caFile().string());
    const std::string data(100000, 'd');
    CHttpPoster poster(u"Ballotrix test", httptest::Wide(httptest::ServeFile(service, data)), u"", u"");
    void* block = nullptr;
    uint32_t length = 0;
    std::u16string status;
    ASSERT_EQ(poster.DownloadToMemory(&block, &length, status), 0u);
    ASSERT_EQ(length, data.size());
    ASSERT_NE(block, nullptr);
    QPLFreeDownloadedBlock(&block); // no client exists: the block is freed all the same
    EXPECT_EQ(block, nullptr);
}

} // namespace
