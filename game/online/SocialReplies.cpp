// The social replies' readers: jsoncpp with a depth limit, over bounded input only.
#include "game/online/SocialReplies.h"

#include <json/json.h>

#include <memory>

namespace social {

namespace {

// Picks apart the social network's text replies and refuses what is oversized or malformed. JSON
// replies go through ParseObject, which hands on nothing but a bounded top-level object; the
// error, id and upload readers then ask that object for their members. Token text and code pages
// are scanned by hand with IsTokenCharacter. No state is kept between calls, and an out parameter
// is written only after the last check, so a false return leaves the caller's value as it was.
bool ParseObject(const std::string& reply, Json::Value* out)
{
    if (reply.empty() || reply.size() > kMaxReplyBytes)
        return false;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 64;
    builder["rejectDupKeys"] = false;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value value;
    // jsoncpp throws when nesting goes past stackLimit instead of returning false; the catch turns
    // that into one more unreadable reply.
    try {
        if (!reader->parse(reply.data(), reply.data() + reply.size(), &value, &errors))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Member lookups in jsoncpp are for objects, so an array or a bare string has to be refused
    // before a caller uses isMember on it.
    if (!value.isObject())
        return false;
    *out = std::move(value);
    return true;
}

bool IsTokenCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '|' || c == '%' || c == '+' || c == '/' || c == '=' || c == ':';
}

} // namespace

bool ReplyHasError(const std::string& reply)
{
    Json::Value value;
    return ParseObject(reply, &value) && value.isMember("error");
}

bool ReadTokenText(const std::string& reply, std::string* token)
{
    if (reply.size() > kMaxReplyBytes)
        return false;
    const size_t equals = reply.find('=');
    if (equals == std::string::npos)
        return false;
    // Only the token's own key counts: any page with an "=" and a short run of letters before an
    // "&" (random bytes have them often enough) would otherwise pass for a token.
    if (reply.compare(0, equals, "access_token") != 0)
        return false;
    const size_t end = reply.find('&', equals + 1);
    // For "access_token=AB12&expires=60" equals is 12 and end is 17, so 4 characters are taken
    // from position 13: "AB12".
    std::string text = reply.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
    if (text.empty() || text.size() > kMaxTokenLength)
        return false;
    for (unsigned char c : text)
        if (!IsTokenCharacter(c))
            return false;
    if (token)
        *token = std::move(text);
    return true;
}

bool ReadJsonId(const std::string& reply, std::string* id)
{
    Json::Value value;
    if (!ParseObject(reply, &value) || value.isMember("error"))
        return false;
    const Json::Value& member = value["id"];
    // A missing id reads as null and fails here just as an unquoted number does.
    if (!member.isString())
        return false;
    std::string text = member.asString();
    if (text.empty() || text.size() > kMaxIdLength)
        return false;
    for (unsigned char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    if (id)
        *id = std::move(text);
    return true;
}

bool IsAcceptableCode(const std::string& reply)
{
    if (reply.empty() || reply.size() > kMaxTokenLength)
        return false;
    // Stricter than a token: "a|b:c" passes, but "a%20b" and "a=b" do not.
    for (unsigned char c : reply)
        if (!IsTokenCharacter(c) || c == '%' || c == '+' || c == '=')
            return false;
    return true;
}

UploadOutcome ReadUploadReply(const std::string& reply)
{
    Json::Value value;
    if (!ParseObject(reply, &value))
        return UploadOutcome::Failed;
    // Tested before the id, so a reply holding both members counts as Rejected.
    if (value.isMember("error"))
        return UploadOutcome::Rejected;
    return ReadJsonId(reply, nullptr) ? UploadOutcome::Posted : UploadOutcome::Failed;
}

std::string EscapeQueryValue(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte: a space becomes %20, and a two-byte UTF-8 letter such as C3 A9
            // becomes %C3%A9. The unsigned type keeps c >> 4 within the 16 hex digits.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace social
