// Tokeniser of effect files (after preprocessing).
#include "platform/d3d9/EffectLexer.h"

#include <cctype>
#include <cstdlib>

namespace bxfx {

namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Two characters are the longest match, so "<<=" comes out as "<<" followed by "=".
const char* const kTwoCharPuncts[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=",
                                      "*=", "/=", "%=", "&=", "|=", "^=", "<<", ">>", "::", "->"};

} // namespace

bool tokenizeEffect(std::string_view s, std::vector<EffectToken>& out, std::string& error,
                    std::vector<std::string>* files)
{
    size_t i = 0;
    int line = 1;
    int file = -1;
    // "(12)" for the effect file, "name(12)" inside an included one.
    auto where = [files](int f, int l) {
        // With no included file the message starts with "(", and parseEffect uses that to decide
        // whether to put the effect file's name in front.
        std::string at = "(" + std::to_string(l) + ")";
        return files && f >= 0 ? (*files)[static_cast<size_t>(f)] + at : at;
    };
    bool lineStart = true;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            // Stops on the newline instead of passing it, so the branch above counts the line and
            // sets lineStart.
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t close = s.find("*/", i + 2);
            if (close == std::string_view::npos) {
                error = where(file, line) + ": error: unterminated comment";
                return false;
            }
            // These newlines never reach the main loop's counter, so they are added here to keep
            // the lines of later tokens right.
            for (size_t k = i; k < close; ++k)
                if (s[k] == '\n')
                    ++line;
            i = close + 2;
            continue;
        }
        if (c == '#' && lineStart) {
            size_t eol = s.find('\n', i);
            if (eol == std::string_view::npos)
                eol = s.size();
            std::string directive(s.substr(i + 1, eol - i - 1));
            size_t k = directive.find_first_not_of(" \t");
            directive = k == std::string::npos ? std::string() : directive.substr(k);
            if (directive.compare(0, 4, "line") == 0) {
                // "#line N ..." numbers the next line N.
                long n = std::strtol(directive.c_str() + 4, nullptr, 10);
                if (n > 0 && n < 100000000)
                    line = static_cast<int>(n) - 1;
                size_t open = directive.find('"');
                size_t close = open == std::string::npos ? open : directive.find('"', open + 1);
                if (files && close != std::string::npos) {
                    std::string name = directive.substr(open + 1, close - open - 1);
                    file = -1;
                    // A name seen before keeps its index, so coming back to a file after a nested
                    // include gives its tokens the same number as earlier ones.
                    for (size_t k = 0; k < files->size() && file < 0; ++k)
                        if ((*files)[k] == name)
                            file = static_cast<int>(k);
                    if (file < 0) {
                        files->push_back(std::move(name));
                        file = static_cast<int>(files->size()) - 1;
                    }
                }
            } else if (directive.compare(0, 6, "pragma") == 0) {
                EffectToken t;
                t.kind = EffectToken::Kind::Pragma;
                t.text = directive;
                t.begin = i;
                t.end = eol;
                t.line = line;
                t.file = file;
                out.push_back(std::move(t));
            }
            i = eol;
            continue;
        }
        lineStart = false;
        EffectToken t;
        t.begin = i;
        t.line = line;
        t.file = file;
        if (identStart(c)) {
            size_t j = i + 1;
            while (j < s.size() && identChar(s[j]))
                ++j;
            t.kind = EffectToken::Kind::Identifier;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i;
            if (c == '0' && j + 1 < s.size() && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
                j += 2;
                while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j])))
                    ++j;
            } else {
                while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                    ++j;
                if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                    // The exponent is taken only when a digit follows: "1e-3" is one token, while
                    // "2em" gives "2" and "em".
                    size_t k = j + 1;
                    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                        ++k;
                    if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                        j = k;
                        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                            ++j;
                    }
                }
            }
            // Suffixes stay in the text; the strtod and strtoull calls that read it later stop at
            // them, so "1.5f" yields 1.5.
            while (j < s.size() && (s[j] == 'f' || s[j] == 'F' || s[j] == 'h' || s[j] == 'H' || s[j] == 'u' ||
                                    s[j] == 'U' || s[j] == 'l' || s[j] == 'L'))
                ++j;
            t.kind = EffectToken::Kind::Number;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        } else if (c == '"') {
            size_t j = i + 1;
            std::string value;
            while (j < s.size() && s[j] != '"') {
                if (s[j] == '\n') {
                    error = where(file, line) + ": error: newline in string";
                    return false;
                }
                if (s[j] == '\\' && j + 1 < s.size()) {
                    char e = s[j + 1];
                    // Other escapes give the character after the backslash, so an escaped quote
                    // lands in the value without ending the string.
                    value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    j += 2;
                    continue;
                }
                value += s[j++];
            }
            if (j >= s.size()) {
                error = where(file, line) + ": error: unterminated string";
                return false;
            }
            t.kind = EffectToken::Kind::String;
            t.text = std::move(value);
            i = j + 1;
            // Adjacent strings join, as in C: across spaces, lines and macro expansions.
            if (!out.empty() && out.back().kind == EffectToken::Kind::String) {
                // The joined token keeps its first begin and line while end moves on, so source
                // text cut by its byte range covers both literals.
                out.back().text += t.text;
                out.back().end = i;
                continue;
            }
        } else if (std::ispunct(static_cast<unsigned char>(c))) {
            t.kind = EffectToken::Kind::Punct;
            t.text = std::string(1, c);
            if (i + 1 < s.size()) {
                std::string two(s.substr(i, 2));
                for (const char* p : kTwoCharPuncts)
                    if (two == p)
                        t.text = two;
            }
            i += t.text.size();
        } else {
            error = where(file, line) + ": error: unexpected character";
            return false;
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    EffectToken end;
    end.kind = EffectToken::Kind::End;
    // Zero-width and past the last byte. Parser::peek returns it for positions beyond the list.
    end.begin = end.end = s.size();
    end.line = line;
    end.file = file;
    out.push_back(std::move(end));
    return true;
}

} // namespace bxfx
