// The client's exchange from several threads at once: four threads exchange with the test
// service while another reads the last responses and the library's texts.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "HttpPosterSupport.h"
#include "client/api/Norvask.h"
#include "client/core/LastResponseTable.h"
#include "client/core/RequestDocument.h"

using namespace clienttest;

namespace {

// Checks that the exported last-response and error-text calls hold up while one shared client is
// used by several threads. A single-threaded part first logs in, sends one request under slot 3
// and compares the exports with its reply. Then a reader loops over the exports while four workers
// make five server-list exchanges each, 20 in all. The reader stops only after the workers have
// been joined.
TEST(ClientThreads, LastResponseExportsWhileFourThreadsExchange)
{
    httptest::WithoutProxies();
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::TempDir dir;
    std::unique_ptr<QPL_CLIENT> client = MakeClient(service, dir);
    service.seedAccount("harriet", "s3cret");
    client->SetLogin(u"harriet", u"s3cret");
    ASSERT_EQ(client->Login(), 0);
    // The exported functions take no client argument, so the client must be registered before they
    // are called.
    SetQPLClient(client.get());
    // Slot 3 after an application-info exchange (the request itself is any valid one).
    RequestDocument doc(u"GetServerList");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    client->AddSessionFields(doc, {QPL_CLIENT::SessionField::Demo, QPL_CLIENT::SessionField::InstalledVersion,
                                   QPL_CLIENT::SessionField::ID, QPL_CLIENT::SessionField::Token,
                                   QPL_CLIENT::SessionField::TitleID},
                             client->GetToken());
    std::u16string request, reply;
    ASSERT_TRUE(doc.Serialize(request));
    // The 3 passed here is the slot queried below and comes back as OperationID.
    ASSERT_EQ(client->sendRequest(request, reply, u"QPLGetApplicationInfoResponse", 3, u""), 0);
    _QPL_Response_DataExW* data = nullptr;
    ASSERT_EQ(QPLGetLastResponseDataExW(3, &data), 1);
    EXPECT_EQ(std::u16string(data->OperationName), u"QPLGetApplicationInfoResponse");
    EXPECT_EQ(data->OperationID, 3u);
    EXPECT_EQ(data->ClientError, 0);
    EXPECT_EQ(data->ResponseCode, 0);
    EXPECT_EQ(std::u16string(data->Reply), reply);
    // Freed only after the last comparison, since the checks above read through data.
    EXPECT_EQ(QPLFreeResponseDataExW(data, 1), 1);
    EXPECT_EQ(QPLGetLastResponseCode(), 0);
    EXPECT_EQ(std::u16string(QPLGetLastResponseW()), reply);

    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            _QPL_Response_DataExA* a = nullptr;
            // Slot 24 may have no response until a first server-list exchange has finished, so a
            // failed lookup is normal here and leaves nothing to free.
            if (QPLGetLastResponseDataExA(24, &a) == 1)
                QPLFreeResponseDataExA(a, 1);
            QPLGetLastResponseA();
            QPLGetLastErrorMessageA();
            QPLSetLastErrorMessageA("reader");
            QPLGetLastResponseCode();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                std::vector<std::u16string> addresses;
                std::vector<uint32_t> ports;
                EXPECT_EQ(client->GetServerList(addresses, ports, 6000), 0);
                QPLSetLastErrorMessageW(u"worker");
            }
        });
    for (std::thread& w : workers)
        w.join();
    // Set after the workers are joined, so the reads overlap the exchanges to their end; joining
    // the reader before this would never return.
    done.store(true);
    reader.join();
    // The server-list exchanges came last, so their operation, 24, has replaced the earlier 3.
    EXPECT_EQ(client->GetLastOperationID(), 24u);
    // Unregisters the client before the unique_ptr destroys it, so the exports keep no dangling
    // pointer.
    SetQPLClient(nullptr);
}

} // namespace
