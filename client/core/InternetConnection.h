// The library's internet connection test (QPLVerifyInternetConnected and the client's own checks).
#pragma once

// Whether one of the library's connection-check addresses answers; logs when none does.
bool VerifyInternetConnected();
