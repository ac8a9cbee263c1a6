// Splits preprocessed effect text into tokens, keeping each token's place in the text and its
// line, and reading the #line and #pragma lines the preprocessor leaves behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bxfx {

struct EffectToken {
    enum class Kind { Identifier, Number, String, Punct, Pragma, End };
    Kind kind = Kind::End;
    std::string text;      // identifiers, numbers and punctuation as written; strings decoded
    size_t begin = 0;      // byte range in the source text
    size_t end = 0;
    int line = 0;
    bool is(const char* p) const { return (kind == Kind::Punct || kind == Kind::Identifier) && text == p; }
};

// Tokenises the whole text. Stops with an error text (and false) at an unterminated string or
// comment, or at a byte that starts no token.
bool tokenizeEffect(std::string_view text, std::vector<EffectToken>& out, std::string& error);

} // namespace bxfx
