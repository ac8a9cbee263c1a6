// The library's formatting rule: the count includes the terminator, an empty result empties
// the output, conversions keep their Windows wide meaning.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "client/core/ClientFormat.h"
#include "engine/foundation/StringUtils.h"

namespace {

TEST(FormatWString, LengthsAroundTheWorkingBuffer)
{
    for (int n : {0, 1, 2499, 2500, 2501, 10000}) {
        const std::u16string fill(static_cast<size_t>(n), u'x');
        std::u16string out = u"stale";
        EXPECT_EQ(FormatWString(out, u"%s", fill.c_str()), n + 1) << n;
        EXPECT_EQ(out, fill) << n;
    }
    // After a long result the short path still works.
    std::u16string out;
    EXPECT_EQ(FormatWString(out, u"%d", 7), 2);
    EXPECT_EQ(out, u"7");
}

TEST(FormatWString, ConversionsNullFormatAndAliasing)
{
    std::u16string out = u"kept";
    EXPECT_EQ(FormatWString(out, nullptr), 0);
    EXPECT_EQ(out, u"kept");
    EXPECT_EQ(FormatWString(out, u""), 1);
    EXPECT_EQ(out, u"");

    EXPECT_EQ(FormatWString(out, u"%s.%s", u"IRCMsgs", u"JOIN"), 13);
    EXPECT_EQ(out, u"IRCMsgs.JOIN");
    FormatWString(out, u"%I64d|%ld|%0.4f|%S|%c", int64_t{5000000000}, static_cast<long>(-1), 2.5, "\xc3\xa9", u'\u00e9');
    EXPECT_EQ(out, u"5000000000|-1|2.5000|\u00e9|\u00e9");
    // The output may be an argument.
    out = u"ab";
    FormatWString(out, u"%s%s", out.c_str(), out.c_str());
    EXPECT_EQ(out, u"abab");
    // A zero character ends the assigned text; the count is the formatted length.
    EXPECT_EQ(FormatWString(out, u"a%cb", 0), 4);
    EXPECT_EQ(out, u"a");
}

TEST(FormatUtf8String, LibraryRuleBesideTheEngineRule)
{
    std::string out = "kept";
    EXPECT_EQ(FormatUtf8String(out, "%s", ""), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(FormatUtf8String(out, "%d-%s", 42, "x"), 5);
    EXPECT_EQ(out, "42-x");
    // The engine's 8-bit form keeps its own rule: the length, and an empty result changes nothing.
    out = "kept";
    EXPECT_EQ(FormatString(out, "%s", ""), 0);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(FormatString(out, "%d", 42), 2);
}

} // namespace
