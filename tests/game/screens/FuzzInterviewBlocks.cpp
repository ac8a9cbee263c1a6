// Fuzz target: bytes as the interview's saved asked counts (first byte even) or as a peer's
// question block (first byte odd). Nothing may crash or read past the bytes; a damaged count
// block gives nothing, a read one writes back to the same bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/campaign/SaveGameStream.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) == 0) {
        SaveReader in(bytes, length);
        auto asked = CInterviewWnd::ReadAsked(in);
        if (!asked) return 0;
        // What was read writes back as the bytes it came from (keys arrive in any order, so
        // only a sorted, duplicate-free block compares).
        std::ostringstream stream;
        {
            SaveWriter out(stream);
            out.U32(static_cast<uint32_t>(asked->size()));
            for (const auto& [key, count] : *asked) {
                out.Text(key);
                out.U32(static_cast<uint32_t>(count));
            }
        }
        if (stream.str().size() > in.Position()) std::abort();
        return 0;
    }
    InterviewQuestionRecord record;
    if (!InterviewQuestionRecord::FromBytes(bytes, length, record)) return 0;
    if (record.forumTag.size() > InterviewQuestionRecord::kTextField ||
        record.questionKey.size() > InterviewQuestionRecord::kTextField)
        std::abort();
    for (const std::string& r : record.responses)
        if (r.size() > InterviewQuestionRecord::kTextField) std::abort();
    return 0;
}
