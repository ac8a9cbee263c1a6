// Readers of the upload and protected-address replies.
#include "client/core/FileReplies.h"

#include "client/core/UploadStateRecord.h"
#include "engine/foundation/XmlNodeText.h"

namespace {

// Reads the service's upload and protected-address replies into plain structures. Each reader
// parses the text, returns a default structure if that fails, and otherwise takes the header and
// then the fields. Numbers go through ReadNumber and ParseUnsigned32, and their has flags tell a
// missing value from a real 0. ApplyTo uses those flags to carry an upload reply into the running
// state without losing what the reply left out.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Reads the element's text as a number; a missing element leaves present false.
void ReadNumber(pug::xml_node document, const char16_t* name, bool& present, uint32_t& value, bool& malformed)
{
    std::u16string text;
    if (!GetChildElementText(document, name, text))
        return;
    present = true;
    if (!ParseUnsigned32(text, value)) {
        // Unreadable text counts as absent too, so value must not be used; malformed is what tells
        // it from a missing element.
        present = false;
        malformed = true;
    }
}

} // namespace

// Accepts surrounding blanks and one sign, and writes value only on success. Negative numbers wrap
// to their 32-bit pattern: "-1" gives 4294967295.
bool ParseUnsigned32(const std::u16string& text, uint32_t& value)
{
    size_t i = 0, end = text.size();
    while (i < end && IsBlank(text[i])) ++i;
    while (end > i && IsBlank(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Reached by an empty or blank text and by a sign with no digits.
    if (i == end)
        return false;
    uint64_t number = 0;
    for (; i < end; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        number = number * 10 + static_cast<uint64_t>(text[i] - u'0');
        // Checked after each digit, so number stays below 2^32 before the next multiplication and
        // the 64-bit sum cannot overflow however long the text is.
        if (number > 0xFFFFFFFFull)
            return false;
    }
    if (negative) {
        // The lowest value taken is -2147483648, the smallest signed 32-bit number.
        if (number > 0x80000000ull)
            return false;
        value = static_cast<uint32_t>(-static_cast<int64_t>(number));
    } else {
        value = static_cast<uint32_t>(number);
    }
    return true;
}

void InitUploadReply::ApplyTo(UploadStateRecord& state) const
{
    if (!uploadURL.empty())
        state.UploadURL = uploadURL;
    if (!uploadToken.empty())
        state.UploadToken = uploadToken;
    // A buffer size of 0 keeps the earlier one, while 0 bytes received is a real position and is
    // applied below.
    if (hasBufferSize && bufferSize != 0)
        state.BufferSize = bufferSize;
    if (hasBytesReceived)
        state.BytesReceived = bytesReceived;
}

InitUploadReply ReadInitUploadReply(const std::u16string& reply)
{
    InitUploadReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    GetChildElementText(document, u"UploadURL", out.uploadURL);
    GetChildElementText(document, u"UploadToken", out.uploadToken);
    ReadNumber(document, u"BufferSize", out.hasBufferSize, out.bufferSize, out.malformed);
    ReadNumber(document, u"BytesReceived", out.hasBytesReceived, out.bytesReceived, out.malformed);
    // A size of 0 passes because ApplyTo ignores it. A size outside the range stays in the reply
    // and is only flagged; ApplyTo does not look at malformed.
    if (out.hasBufferSize && out.bufferSize != 0 &&
        (out.bufferSize < kMinUploadBufferSize || out.bufferSize > kMaxUploadBufferSize))
        out.malformed = true;
    return out;
}

CompleteUploadReply ReadCompleteUploadReply(const std::u16string& reply)
{
    CompleteUploadReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    GetChildElementText(document, u"DownloadURL", out.downloadURL);
    // Local and not reported: an unreadable FileID shows only as hasFileID being false.
    bool malformed = false;
    ReadNumber(document, u"FileID", out.hasFileID, out.fileID, malformed);
    return out;
}

ProtectedURLReply ReadProtectedURLReply(const std::u16string& reply)
{
    ProtectedURLReply out;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser))
        return out;
    const pug::xml_node document = parser.document();
    out.header = ReadReplyHeader(document);
    // The second test counts a URL element even if no text could be read from it, so hasURL alone
    // does not prove that url holds anything.
    out.hasURL = GetChildElementText(document, u"URL", out.url) || !document.first_element_by_name("URL").empty();
    return out;
}
