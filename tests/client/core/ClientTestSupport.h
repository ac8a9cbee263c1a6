// What the client object's tests share: a client pointed at the HTTPS test service, request
// bodies out of the service's log, and a connectivity stand-in.
#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "ConnectivityStandIn.h"
#include "client/core/QPL_CLIENT.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace clienttest {

std::u16string Wide(const std::string& utf8);
std::string Narrow(const std::u16string& text);
std::string DecodeBase64(const std::string& text);

// A client with the test application's settings, its data folder in dir, talking to service.
std::unique_ptr<QPL_CLIENT> MakeClient(const bxtest::WebService& service, const bxtest::TempDir& dir);
// The request bodies the service received for an operation ("" for all), in order.
std::vector<std::string> Bodies(const bxtest::WebService& service, const std::string& operation = "");
// Operations the service received, in order.
std::vector<std::string> Operations(const bxtest::WebService& service);
// The element names directly under the request's root, in order.
std::vector<std::string> ElementNames(const std::string& body);
// The text of the first element of that name in the body ("" when none), and whether it is there.
std::string ElementText(const std::string& body, const std::string& name, bool* present = nullptr);

} // namespace clienttest
