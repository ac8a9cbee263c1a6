// Chunk lengths, the exact chunk header block and the chunk reply reader of the file uploader.
#include "client/core/UploadChunks.h"

#include "engine/foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the upload arithmetic and the text helpers with no network and no file. ChunksOf replays
// an upload: it asks NextChunkLength and UploadOffset about a state whose BytesReceived it moves
// itself, and Describe turns the result into one string that a table row can hold. The remaining
// cases give fixed inputs to the header formatter and the reply reader and compare the text or
// fields that come back. No state passes from one case to the next.
struct Chunk {
    uint32_t offset, length;
};

// The chunks a file of that size goes in, as the uploader advances after each accepted chunk.
std::vector<Chunk> ChunksOf(uint32_t size, uint32_t bufferSize, uint32_t bytesReceived = 0)
{
    UploadStateRecord state;
    state.BufferSize = bufferSize;
    state.BytesReceived = bytesReceived;
    std::vector<Chunk> chunks;
    // A length of 0 is the regular end of the loop, so an empty or already complete file gives an
    // empty list.
    for (uint32_t length; (length = NextChunkLength(state, size)) != 0;) {
        const uint32_t offset = UploadOffset(state, size);
        chunks.push_back({offset, length});
        // The next round starts where this chunk ends: for 250000 bytes the offsets run 0, 102400,
        // 204800, and the last chunk takes the 45200 left.
        state.BytesReceived = offset + length;
        // Stops a run whose length never reaches 0: the list ends at 101 chunks and the comparison
        // fails instead of the test hanging.
        if (chunks.size() > 100) break;
    }
    return chunks;
}

std::string Describe(const std::vector<Chunk>& chunks)
{
    std::string out;
    // Each chunk leaves a space behind it, so the expected texts end in one too.
    for (const Chunk& c : chunks) out += std::to_string(c.offset) + "+" + std::to_string(c.length) + " ";
    return out;
}

TEST(UploadChunks, ChunkLengthsFollowTheBufferAndTheBytesLeft)
{
    struct Case {
        const char* name;
        uint32_t size, bufferSize, bytesReceived;
        const char* chunks;
    };
    const Case cases[] = {
        {"100,000 bytes: one chunk", 100000, 102400, 0, "0+100000 "},
        {"two and a half chunks: three", 256000, 102400, 0, "0+102400 102400+102400 204800+51200 "},
        {"250,000 bytes", 250000, 102400, 0, "0+102400 102400+102400 204800+45200 "},
        {"exactly one buffer", 102400, 102400, 0, "0+102400 "},
        {"buffer size 0: the default", 250000, 0, 0, "0+102400 102400+102400 204800+45200 "},
        {"a buffer past the file never exceeds the bytes left", 5000, 0xFFFFFFFFu, 0, "0+5000 "},
        {"resumed where the service stands", 250000, 102400, 200000, "200000+50000 "},
        {"service holds all: no chunk", 100000, 102400, 100000, ""},
        {"a count past the size reads as the size", 100000, 102400, 0xFFFFFFF0u, ""},
        {"0-byte file: no chunk", 0, 102400, 0, ""},
        {"a buffer of one byte", 3, 1, 0, "0+1 1+1 2+1 "},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(ChunksOf(c.size, c.bufferSize, c.bytesReceived)), c.chunks) << c.name;
    EXPECT_EQ(EffectiveBufferSize(0), 102400u);
    EXPECT_EQ(EffectiveBufferSize(7), 7u);
}

TEST(UploadChunks, HeaderBlockIsExact)
{
    // The end of the range is inclusive: 102400 + 45200 - 1 = 147599. No line break follows the
    // last header.
    const std::u16string block = FormatChunkHeaders(u"Ballotrix/1.0", 102400, 45200, 250000, u"tok-42",
                                                    u"0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(ToUtf8(block.c_str()),
              "UserAgent: Ballotrix/1.0\n"
              "Content-Range: bytes 102400-147599/250000\n"
              "Method: NCISUpload\n"
              "Token: tok-42\n"
              "MD5: 0123456789ABCDEF0123456789ABCDEF\n"
              "Content-Type: application/octet-stream\n"
              "Content-Length: 45200");
    const std::u16string first = FormatChunkHeaders(u"UA", 0, 100000, 100000, u"t", u"M");
    // The line break at the front of the searched text ties the match to the start of a header
    // line.
    EXPECT_NE(ToUtf8(first.c_str()).find("\nContent-Range: bytes 0-99999/100000\n"), std::string::npos);
    EXPECT_NE(ToUtf8(first.c_str()).find("\nContent-Length: 100000"), std::string::npos);
}

TEST(UploadChunks, LineBreaksInServiceTextsAddNoHeaderLines)
{
    const std::u16string block =
        FormatChunkHeaders(u"UA\r\nX-Evil: 1", 0, 10, 10, u"tok\nAuthorization: Basic Zm9v", u"M\n");
    const std::string text = ToUtf8(block.c_str());
    // Starts at 1 because the last line has no break: seven headers are parted by six.
    size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 7u);
    EXPECT_EQ(text.find("\r"), std::string::npos);
    // The break is dropped and its two sides joined, so the rest stays inside the Token value.
    EXPECT_NE(text.find("Token: tokAuthorization: Basic Zm9v\n"), std::string::npos);
}

TEST(UploadChunks, ChunkRepliesAcceptedOnlyWithCodeZeroOrNoCode)
{
    struct Case {
        const char* name;
        const char16_t* reply;
        bool accepted;
        // -1 means no usable code. It goes with an accepted reply (XML without Code) as well as
        // refused ones, so the code alone does not tell whether a chunk was taken.
        int32_t code;
        const char* message;   // null: no Message element
    };
    const Case cases[] = {
        {"code 0", u"<Response><Code>0</Code></Response>", true, 0, nullptr},
        {"code 1 with a message", u"<Response><Code>1</Code><Message>Bad MD5</Message></Response>", false, 1,
         "Bad MD5"},
        {"code found depth first", u"<R><A><B><Code>0</Code></B></A><Code>5</Code></R>", true, 0, nullptr},
        {"XML without Code", u"<Response><Status>ok</Status></Response>", true, -1, nullptr},
        {"junk Code", u"<Response><Code>0abc</Code></Response>", false, -1, nullptr},
        {"empty Code", u"<Response><Code/></Response>", false, -1, nullptr},
        {"Code past 32 bits", u"<Response><Code>99999999999</Code></Response>", false, -1, nullptr},
        {"not XML", u"Internal Server Error", false, -1, nullptr},
        {"cut XML", u"<Response><Code>0</Code>", false, -1, nullptr},
        {"empty reply", u"", false, -1, nullptr},
    };
    for (const Case& c : cases) {
        const ChunkReply reply = ReadChunkReply(c.reply);
        EXPECT_EQ(reply.accepted, c.accepted) << c.name;
        EXPECT_EQ(reply.code, c.code) << c.name;
        EXPECT_EQ(reply.hasMessage, c.message != nullptr) << c.name;
        // A std::string cannot be compared with a null pointer, so rows without a message stop at
        // the flag.
        if (c.message) {
            EXPECT_EQ(ToUtf8(reply.message.c_str()), c.message) << c.name;
        }
    }
}

}  // namespace
