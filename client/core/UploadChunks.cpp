// Chunk lengths, the chunk header block and the chunk reply reader of the file uploader.
#include "client/core/UploadChunks.h"

#include "client/core/RecordXml.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/StringUtils.h"

#include <cstdio>

uint32_t EffectiveBufferSize(uint32_t bufferSize)
{
    return bufferSize != 0 ? bufferSize : UploadStateRecord::kDefaultBufferSize;
}

uint32_t UploadOffset(const UploadStateRecord& state, uint32_t size)
{
    return state.BytesReceived < size ? state.BytesReceived : size;
}

uint32_t NextChunkLength(const UploadStateRecord& state, uint32_t size)
{
    const uint32_t left = size - UploadOffset(state, size);
    const uint32_t buffer = EffectiveBufferSize(state.BufferSize);
    return buffer < left ? buffer : left;
}

namespace {

std::u16string OneLine(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n') out += c;
    return out;
}

}  // namespace

std::u16string FormatChunkHeaders(const std::u16string& userAgent, uint32_t offset, uint32_t length,
                                  uint32_t size, const std::u16string& token, const std::u16string& md5)
{
    // The last byte of an empty chunk would wrap; callers never send one, but the range stays sane.
    const uint32_t last = length == 0 ? offset : offset + length - 1;
    char range[96];
    std::snprintf(range, sizeof range, "bytes %lu-%lu/%lu", static_cast<unsigned long>(offset),
                  static_cast<unsigned long>(last), static_cast<unsigned long>(size));
    char count[32];
    std::snprintf(count, sizeof count, "%lu", static_cast<unsigned long>(length));
    std::u16string block;
    block += u"UserAgent: " + OneLine(userAgent);
    block += u"\nContent-Range: " + ToUtf16(range);
    block += u"\nMethod: NCISUpload";
    block += u"\nToken: " + OneLine(token);
    block += u"\nMD5: " + OneLine(md5);
    block += u"\nContent-Type: application/octet-stream";
    block += u"\nContent-Length: " + ToUtf16(count);
    return block;
}

ChunkReply ReadChunkReply(const std::u16string& reply)
{
    ChunkReply result;
    pug::xml_parser parser;
    if (!ParseReplyDocument(reply, parser)) return result;
    result.isXml = true;
    const std::vector<pug::xml_node> found = records::FindFirstElements(parser.document(), {"Code", "Message"});
    if (found.size() == 2 && found[0]) {
        result.hasCode = true;
        if (!ParseResponseCodeText(records::ElementText(found[0]), result.code)) result.code = -1;
    }
    if (found.size() == 2 && found[1]) {
        result.hasMessage = true;
        result.message = records::ElementText(found[1]);
    }
    result.accepted = !result.hasCode || result.code == 0;
    return result;
}
