// The parts of a chunked upload that need no client: chunk lengths, a chunk's header block and
// the reading of the service's answer to a chunk.
#pragma once

#include "client/core/UploadStateRecord.h"

#include <cstdint>
#include <string>

class CHttpPoster;
class FileDataRecord;

// The chunk length to use: the service's BufferSize, or the default when it gave 0.
uint32_t EffectiveBufferSize(uint32_t bufferSize);
// The offset of the next byte to send; a count past the file's size means the whole file.
uint32_t UploadOffset(const UploadStateRecord& state, uint32_t size);
// The length of the next chunk: the buffer size, or the bytes left when fewer remain (0 when
// nothing is left).
uint32_t NextChunkLength(const UploadStateRecord& state, uint32_t size);

// The header lines sent with a chunk, joined by "\n" with none at the end. Line breaks in the
// user-agent text or the token are dropped so that no text can add header lines of its own.
std::u16string FormatChunkHeaders(const std::u16string& userAgent, uint32_t offset, uint32_t length,
                                  uint32_t size, const std::u16string& token, const std::u16string& md5);

struct ChunkReply {
    bool isXml = false;        // the reply parsed as an XML document
    bool hasCode = false;      // a "Code" element was found
    int32_t code = -1;         // its number; -1 when missing or not a number
    bool hasMessage = false;
    std::u16string message;    // the first "Message" element's text
    // The chunk counts as delivered: an XML reply whose Code is 0 or that has no Code at all.
    bool accepted = false;
};
// Reads the first "Code" and "Message" elements, searched depth first. A reply that is not XML
// is not accepted, nor is a Code that is not a plain number.
ChunkReply ReadChunkReply(const std::u16string& reply);

// Result of SendFileChunks beside the transport's own codes: the service refused a chunk, or
// the record holds fewer bytes than its Size announces.
constexpr uint32_t kChunkRefused = 0xA0000001u;
constexpr uint32_t kChunkDataShort = 0xA0000002u;

// Posts the file's remaining chunks, from the state's BytesReceived, through the transport; the
// offset advances with each accepted chunk. 0 once every byte is delivered; otherwise the code
// of the failed post or kChunkRefused, with BytesReceived still at the chunk to send again. A
// refusal's Message goes to the debug output.
uint32_t SendFileChunks(CHttpPoster& poster, const std::u16string& userAgent, const FileDataRecord& file,
                        UploadStateRecord& state);
