// The connectivity stand-ins of the client tests (ClientStandIns.cpp): what they answer and
// what they were asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clienttest {

// What the connectivity stand-ins answer and saw (ClientStandIns.cpp); reset per test.
struct FakeConnectivity {
    uint32_t count = 0;               // what every facilitator reports
    std::vector<std::string> asked;   // "address:port" of each count question
    std::string facilitator;          // last facilitator handed over, "address:port"
    bool engineRunning = false, engineConnectResult = false, clientThreadResult = false;
    int engineConnects = 0, clientThreadStarts = 0, noFacilitatorReports = 0;
};
FakeConnectivity& Connectivity();

} // namespace clienttest
