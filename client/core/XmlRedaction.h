// Keeps the session's secrets out of request and reply dumps and log lines: the contents of
// the elements LoginID, Password, Token, GameToken and UploadToken are replaced.
#pragma once

#include <string>

// The text with the content of every secret element (text or CDATA) replaced by "********";
// anything that is not such an element stays as it is.
std::u16string RedactXmlSecrets(const std::u16string& text);
