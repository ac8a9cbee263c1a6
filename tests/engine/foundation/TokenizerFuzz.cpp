// Fuzz target: the tokenizer's scanning steps and the expression evaluator on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/ParseBuffer.h"

// Feeds arbitrary bytes to three ParseBuffers, one for line scanning, one for delimiter search and
// one for editing and evaluation. No result is checked: a finding is a crash, a hang or a
// sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    ParseBuffer lines;
    lines.AttachBuffer(text.data(), static_cast<uint32_t>(text.size()));
    lines.FindLineEnd();
    // The guard bounds the walk should NextLine stop advancing.
    for (int guard = 0; !lines.AtEndOfText() && guard < 100000; ++guard) {
        lines.FindCommentStart();
        lines.TrimLineEnd();
        lines.SkipSpaces();
        lines.SkipWord();
        lines.SkipTo(']', false);
        lines.NextLine();
    }

    ParseBuffer tokens;
    tokens.SetBuffer(text.c_str(), static_cast<uint32_t>(text.size()));
    int length = 0, start = 0;
    while (tokens.FindDelimiter(" ,;=()", &length, &start) != nullptr) {
    }

    ParseBuffer expression;
    expression.SetBuffer(text.c_str(), static_cast<uint32_t>(text.size()));
    expression.ExpandTabs(size % 5);
    // Both numbers follow from the input size, so a given input repeats exactly, and the position
    // can lie past the end.
    expression.OverwriteAt("xyz", static_cast<uint32_t>(size % 7), static_cast<uint32_t>(size % 300));
    (void)expression.EvaluateExpression();
    expression.StripLineBreaks();
    return 0;
}
