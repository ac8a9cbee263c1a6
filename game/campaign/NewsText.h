// News text generation: the token list that fills "NewsItems" texts with names of candidates,
// states, parties and issues.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CTokenList {
public:
    // Appends the pair when both are non-empty and the token is not in the list yet (the first
    // value given for a token wins; a token with an empty value stays in the text).
    void AddToken(const std::string& token, const std::string& value);
    // Replaces every occurrence; the search goes on behind each inserted value, so a value that
    // holds its own token is inserted once per occurrence and replacement always ends.
    static void ReplaceAll(std::string& text, const std::string& token, const std::string& value);
    // Every pair in list order over the text (changed in place); returns a copy of the result.
    std::string Apply(std::string& text) const;
    void Clear() { m_pairs.clear(); }
    size_t GetCount() const { return m_pairs.size(); }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// The wording variant 1..3 of a news headline (a cosmetic draw).
unsigned long DrawNewsVariant();
// Looks up a "NewsItems" key ("String Not Found" when missing) and passes it through the text
// tags.
std::string NewsItemText(const std::string& key);
