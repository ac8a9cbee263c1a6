// Chunk lengths, the chunk header block and the chunk reply reader of the file uploader.
#include "client/core/UploadChunks.h"

#include "client/core/CHttpPoster.h"
#include "client/core/FileDataRecord.h"
#include "client/core/RecordXml.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

#include <cstdio>

// Sends a file in chunks, with the byte count in the upload state as the progress that the length
// functions and the send loop share. SendFileChunks limits that count to the file's size, then
// takes a length, hashes the bytes, builds the headers, posts them and reads the answer for each
// chunk. The count moves only after an accepted answer, so another call with the same state
// resumes at the failed chunk. Replacing a buffer size of 0 with the default keeps chunks from
// being empty while bytes remain, without which the loop could not advance.
uint32_t EffectiveBufferSize(uint32_t bufferSize)
{
    return bufferSize != 0 ? bufferSize : UploadStateRecord::kDefaultBufferSize;
}

// The limit matters to NextChunkLength, whose unsigned subtraction would wrap if the offset could
// exceed the size.
uint32_t UploadOffset(const UploadStateRecord& state, uint32_t size)
{
    return state.BytesReceived < size ? state.BytesReceived : size;
}

// A file of 250000 bytes with the default buffer of 102400 goes out as 102400, 102400 and 45200
// bytes.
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
    // The range names its last byte inclusively: offset 102400 and length 102400 of 250000 bytes
    // give "bytes 102400-204799/250000".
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
    // The results are read by position, "Code" first and "Message" second, so the order of the
    // names above must match these indexes.
    if (found.size() == 2 && found[0]) {
        result.hasCode = true;
        // A code that cannot be read becomes -1, so the test for 0 below refuses the chunk.
        if (!ParseResponseCodeText(records::ElementText(found[0]), result.code)) result.code = -1;
    }
    if (found.size() == 2 && found[1]) {
        result.hasMessage = true;
        result.message = records::ElementText(found[1]);
    }
    result.accepted = !result.hasCode || result.code == 0;
    return result;
}

uint32_t SendFileChunks(CHttpPoster& poster, const std::u16string& userAgent, const FileDataRecord& file,
                        UploadStateRecord& state)
{
    const uint32_t size = file.Size;
    state.BytesReceived = UploadOffset(state, size);
    // An empty file or a finished upload succeeds here without a post and without its data being
    // looked at.
    if (state.BytesReceived >= size) return 0;
    // Chunks are read straight from the record's block: never past what it holds.
    if (file.GetDataSize() < size || !file.GetData()) return kChunkDataShort;
    const unsigned char* data = file.GetData();
    while (state.BytesReceived < size) {
        const uint32_t offset = state.BytesReceived;
        // The offset is below the size here, so the length is at least 1 and offset + length never
        // passes the size.
        const uint32_t length = NextChunkLength(state, size);
        // The hash covers this chunk alone, not the whole file.
        const std::u16string md5 = FileDataRecord::Md5Hex(data + offset, length);
        const std::u16string headers = FormatChunkHeaders(userAgent, offset, length, size, state.UploadToken, md5);
        std::u16string replyText;
        const uint32_t status = poster.PostBytes(headers, data + offset, length, replyText);
        if (status != 0) return status;
        const ChunkReply reply = ReadChunkReply(replyText);
        if (!reply.accepted) {
            if (reply.hasMessage) RawDebugMessage("\n%s\n", ToUtf8(reply.message.c_str()).c_str());
            return kChunkRefused;
        }
        state.BytesReceived = offset + length;
    }
    return 0;
}
