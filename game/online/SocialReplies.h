// Readers of the social network's replies: token texts ("access_token=...&..."), JSON objects with
// an "error" or an "id" member, and the maker's code page. Every reader bounds what it takes.
#pragma once

#include <string>

namespace social {

constexpr size_t kMaxReplyBytes = 64 << 10;   // token and JSON replies are small
constexpr size_t kMaxTokenLength = 2048;
constexpr size_t kMaxIdLength = 128;

// True when the reply is a JSON object with an "error" member.
bool ReplyHasError(const std::string& reply);
// The text after the first "=" up to the next "&" (or the end); false when there is none, it is
// empty, too long, or holds characters a URL or a settings file could not carry as they are.
bool ReadTokenText(const std::string& reply, std::string* token);
// The "id" member (a text of letters, digits and '_') of a JSON object without "error".
bool ReadJsonId(const std::string& reply, std::string* id);
// A code page's reply the client may keep: a marker or a code of URL-safe characters.
bool IsAcceptableCode(const std::string& reply);

// What an upload's reply says: posted (an "id"), failed (no "id"), rejected (an "error": the
// authorisation is to be renewed).
enum class UploadOutcome { Posted, Failed, Rejected };
UploadOutcome ReadUploadReply(const std::string& reply);

// RFC 3986 escaping of one query value (unreserved characters kept).
std::string EscapeQueryValue(const std::string& text);

} // namespace social
