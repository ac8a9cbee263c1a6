// Where a chunked upload of one file stands: chunk length, bytes the service holds, and the
// token and address from the InitUpload reply.
#pragma once

#include <cstdint>
#include <string>

class IXMLPropertyBucket;

struct UploadStateRecord {
    static constexpr uint32_t kDefaultBufferSize = 102400;

    uint32_t BufferSize = kDefaultBufferSize;   // chunk length in bytes
    uint32_t BytesReceived = 0;                 // offset of the next byte to send
    std::u16string UploadToken;
    std::u16string UploadURL;

    // Back to the constructed state (between files).
    void Reset() { *this = UploadStateRecord(); }
    // The InitUpload reply: "UploadToken" and "UploadURL" only when present and not empty,
    // "BufferSize" when present and not 0, "BytesReceived" whenever present (0 restarts).
    void ReadInitUploadReply(const IXMLPropertyBucket& bucket);
};
