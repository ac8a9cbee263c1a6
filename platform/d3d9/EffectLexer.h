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
    int file = -1;         // index into the file names of #line markers; -1: the effect file itself
    bool is(const char* p) const { return (kind == Kind::Punct || kind == Kind::Identifier) && text == p; }
};

// Tokenises the whole text. Stops with an error text (and false) at an unterminated string or
// comment, or at a byte that starts no token. The names that "#line N "name"" markers give
// (included files) are collected in files when given.
bool tokenizeEffect(std::string_view text, std::vector<EffectToken>& out, std::string& error,
                    std::vector<std::string>* files = nullptr);

} // namespace bxfx
