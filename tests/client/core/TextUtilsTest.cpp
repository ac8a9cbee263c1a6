// Token replacement, XML entities, case-blind ordering, trailing separators and leap years.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/core/FileAge.h"
#include "client/core/TextUtils.h"

namespace {

TEST(XmlEntities, EscapeAndUnescape)
{
    struct Case {
        std::u16string plain, escaped;
    };
    const Case cases[] = {
        {u"<>\"&'", u"&lt;&gt;&quot;&amp;&apos;"},
        {u"a&b", u"a&amp;b"},
        {u"x < y, \u00e9", u"x &lt; y, \u00e9"},
        {u"&amp;", u"&amp;amp;"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        std::u16string out = u"stale";
        EscapeXmlText(c.plain, out);
        EXPECT_EQ(out, c.escaped);
        UnescapeXmlText(c.escaped, out);
        EXPECT_EQ(out, c.plain);
    }
    // One pass: an entity that a replacement produced is not read again, and an unknown or
    // incomplete entity stays as it is.
    const std::pair<std::u16string, std::u16string> unescapes[] = {
        {u"&amp;quot;", u"&quot;"}, {u"&amp;lt;", u"&lt;"}, {u"&amp;&amp;", u"&&"},
        {u"a & b &lt", u"a & b &lt"}, {u"&LT;&nbsp;", u"&LT;&nbsp;"}, {u"&", u"&"},
    };
    for (const auto& [in, expected] : unescapes) {
        std::u16string out;
        UnescapeXmlText(in, out);
        EXPECT_EQ(out, expected);
    }
}

TEST(XmlEntities, ContainsIsExactAndCaseSensitive)
{
    EXPECT_EQ(ContainsXmlEntities(u"a &amp; b"), 1);
    EXPECT_EQ(ContainsXmlEntities(u"&apos;"), 1);
    EXPECT_EQ(ContainsXmlEntities(u"&AMP;"), 0);
    EXPECT_EQ(ContainsXmlEntities(u"a & b"), 0);
    EXPECT_EQ(ContainsXmlEntities(u"&lt"), 0);
    EXPECT_EQ(ContainsXmlEntities(u""), 0);
}

TEST(Tokens, ReplaceAllInMapOrder)
{
    struct Case {
        std::u16string text;
        TokenMap tokens;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"[USER][USER] joined", {{u"[USER]", u"Ann"}}, u"AnnAnn joined"},
        {u"[USER] joined [CHANNEL]", {{u"[USER]", u"Ann"}, {u"[CHANNEL]", u"#lobby"}}, u"Ann joined #lobby"},
        // A value holding its own key is not searched again.
        {u"aXa", {{u"a", u"aa"}}, u"aaXaa"},
        // A later key sees what the earlier keys left ("A" orders before "B").
        {u"B", {{u"A", u"1"}, {u"B", u"A"}}, u"A"},
        {u"[user]", {{u"[USER]", u"Ann"}}, u"[user]"},
        {u"", {{u"x", u"y"}}, u""},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        ReplaceAllTokens(text, c.tokens);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(NoCaseOrder, OnlyAsciiLettersFold)
{
    EXPECT_FALSE(WStringLessNoCase(u"ABC", u"abc"));
    EXPECT_FALSE(WStringLessNoCase(u"abc", u"ABC"));
    EXPECT_TRUE(WStringLessNoCase(u"abc", u"ABD"));
    EXPECT_TRUE(WStringLessNoCase(u"ab", u"AB "));
    EXPECT_TRUE(WStringLessNoCase(u"", u"a"));
    // Letters fold to lower case, so '_' (0x5F) orders before them, as the C run time has it.
    EXPECT_TRUE(WStringLessNoCase(u"_", u"A"));
    // Other letters keep their own values: these two are different keys.
    EXPECT_TRUE(WStringLessNoCase(u"\u00c9", u"\u00e9"));
    EXPECT_FALSE(WStringLessNoCase(u"\u00e9", u"\u00c9"));
    std::vector<std::u16string> names{u"beta", u"Alpha", u"alpha2", u"BETA1"};
    std::sort(names.begin(), names.end(), WStringLessNoCase);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"BETA1"}));
}

TEST(Paths, RemoveTrailingSlashTakesOne)
{
    struct Case {
        std::u16string in;
        int result;
        std::u16string out;
    };
    const Case cases[] = {
        {u"C:\\data\\\\", 1, u"C:\\data\\"}, {u"/tmp/", 1, u"/tmp"}, {u"/tmp/x", 0, u"/tmp/x"},
        {u"", 0, u""}, {u"\\", 1, u""},
    };
    for (const Case& c : cases) {
        std::u16string path = c.in;
        EXPECT_EQ(RemoveTrailingSlash(path), c.result);
        EXPECT_EQ(path, c.out);
    }
}

TEST(Calendar, LeapYears)
{
    const std::pair<int, int> years[] = {{1900, 0}, {2000, 1}, {2004, 1}, {2011, 0}, {2012, 1}, {2100, 0}, {2400, 1}};
    for (const auto& [year, leap] : years) EXPECT_EQ(IsLeapYear(year), leap) << year;
}

} // namespace
