// What the transport's tests share: Login documents, service files, Base64, wide texts.
#pragma once

#include <json/json.h>

#include <string>

#include "support/WebService.h"

namespace httptest {

// Clears the proxy variables before the transport reads them (process-wide, once).
void WithoutProxies();

std::u16string Wide(const std::string& utf8);
std::string Base64(const std::string& data);
// A well-formed Login request document for the login name and password (UTF-8 texts).
std::string LoginDocument(const std::string& login, const std::string& password);
// The path ("/files/<id>") of a file the service now serves, and its whole URL.
std::string ServeFile(const bxtest::WebService& service, const std::string& data);

} // namespace httptest
