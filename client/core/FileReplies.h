// Readers of the replies that frame uploads and name protected files, apart from the exchange so
// that each can be tested and fuzzed on its own. A reply that is not XML reads as "no ResponseCode".
#pragma once

#include <cstdint>
#include <string>

#include "client/core/ServiceReplies.h"

struct UploadStateRecord;

// The smallest and largest chunk length the client takes from a service: below the one an
// upload would take millions of posts, above the other a chunk would not fit a request.
constexpr uint32_t kMinUploadBufferSize = 512;
constexpr uint32_t kMaxUploadBufferSize = 8u << 20;

// A 32-bit number as the service writes it: decimal, optionally signed (an unsigned value above
// 2^31 may come in its negative form); blanks around it allowed. False for anything else.
bool ParseUnsigned32(const std::u16string& text, uint32_t& value);

struct InitUploadReply {
    ReplyHeader header;
    std::u16string uploadURL;          // empty when missing or empty
    std::u16string uploadToken;
    bool hasBufferSize = false;
    uint32_t bufferSize = 0;
    bool hasBytesReceived = false;
    uint32_t bytesReceived = 0;
    bool malformed = false;            // a number that is not one, or a buffer size out of bounds
    // The rules of an accepted reply: URL and token when not empty, BufferSize when not 0,
    // BytesReceived whenever present.
    void ApplyTo(UploadStateRecord& state) const;
};
InitUploadReply ReadInitUploadReply(const std::u16string& reply);

struct CompleteUploadReply {
    ReplyHeader header;
    std::u16string downloadURL;
    bool hasFileID = false;
    uint32_t fileID = 0;
};
CompleteUploadReply ReadCompleteUploadReply(const std::u16string& reply);

struct ProtectedURLReply {
    ReplyHeader header;
    std::u16string url;                // the enciphered text; empty when missing
    bool hasURL = false;               // the element is there (perhaps empty: no address)
};
ProtectedURLReply ReadProtectedURLReply(const std::u16string& reply);
