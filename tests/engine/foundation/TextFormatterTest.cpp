// Tests of the checked formatter: accepted conversions, argument checks, literal tags and values.
#include <map>

#include <gtest/gtest.h>

#include "FoundationTextSupport.h"
#include "engine/foundation/TextFormatter.h"

using bxtest::Bx;
using bxtest::LogCapture;
using bxtest::LogHas;
using bxtest::U8;

namespace {

// Checks which format strings the formatter accepts and what text comes out of good and rejected
// input. Tags turns a map into the callback that resolves <Name> tags; FormatWith hands a format,
// its arguments and an optional lookup to TextFormatter::Format, checks the verdict and returns
// the output for comparison. The rejection cases also read the log, while tag expansion and the
// kind check are called directly.
TextFormatter::TagLookup Tags(std::map<std::string, std::string> values)
{
    // The map is captured by value, so the lookup stays usable after the parameter is gone; false
    // reports an unknown name and leaves value untouched.
    return [values](const BXString& name, BXString& value) {
        auto it = values.find(U8(name));
        if (it == values.end()) return false;
        value = Bx(it->second);
        return true;
    };
}

std::string FormatWith(const char* format, std::initializer_list<FormatArg> args, bool expectOk = true,
                const TextFormatter::TagLookup& tags = TextFormatter::TagLookup())
{
    BXString out;
    EXPECT_EQ(TextFormatter::Format(Bx(format), args, out, tags), expectOk) << format;
    return U8(out);
}

TEST(TextFormatter, AcceptedConversions)
{
    EXPECT_EQ(FormatWith("%s raised $%lu in %s", {BXTEXT("Ann Lee"), 25000ul, BXTEXT("Ohio")}), "Ann Lee raised $25000 in Ohio");
    EXPECT_EQ(FormatWith("%d%% of %i", {-5, 7}), "-5% of 7");
    // A width pads on the left, - pads on the right, 0 pads with zeros, and a precision on %s cuts
    // the text: xyz becomes xy.
    EXPECT_EQ(FormatWith("[%3d|%-4s|%03u|%.2s]", {7, BXTEXT("ab"), 9u, BXTEXT("xyz")}), "[  7|ab  |009|xy]");
    EXPECT_EQ(FormatWith("%3.1f fps|%6.2f", {59.94, 1.5}), "59.9 fps|  1.50");
    EXPECT_EQ(FormatWith("%0.2f", {2.5}), "2.50");
    EXPECT_EQ(FormatWith("%c%c", {65, BXTEXT("b")}), "Ab");
    // A negative argument is accepted here and read as 32 bits: 2^32 - 1 = 4294967295.
    EXPECT_EQ(FormatWith("%lu", {-1}), "4294967295");
    EXPECT_EQ(FormatWith("%lld", {-9000000000ll}), "-9000000000");
    EXPECT_EQ(FormatWith("no conversions", {}), "no conversions");
}

TEST(TextFormatter, RejectsWhatTheTablesDoNotUse)
{
    LogCapture log;
    // Each is rejected; the text comes back with its conversions as written.
    EXPECT_EQ(FormatWith("%n", {1}, false), "%n");
    EXPECT_EQ(FormatWith("%x %p", {1, 2}, false), "%x %p");
    EXPECT_EQ(FormatWith("%s", {}, false), "%s");
    EXPECT_EQ(FormatWith("%s %s", {BXTEXT("one")}, false), "%s %s");
    EXPECT_EQ(FormatWith("%d", {BXTEXT("text")}, false), "%d");
    // Kinds are not converted into one another: an integer serves neither %s here nor %f below.
    EXPECT_EQ(FormatWith("%s", {42}, false), "%s");
    EXPECT_EQ(FormatWith("%f", {1}, false), "%f");
    EXPECT_EQ(FormatWith("plain", {1}, false), "plain");
    EXPECT_EQ(FormatWith("%123d", {1}, false), "%123d");
    EXPECT_EQ(FormatWith("%.999f", {1.0}, false), "%.999f");
    EXPECT_EQ(FormatWith("100%", {}, false), "100%");
    EXPECT_TRUE(LogHas(log, "Text format rejected (conversion not accepted): %n")) << log.Read();
    EXPECT_TRUE(LogHas(log, "Text format rejected (argument of the wrong type): %d")) << log.Read();
    EXPECT_TRUE(LogHas(log, "Text format rejected (fewer conversions than arguments): plain")) << log.Read();
}

TEST(TextFormatter, ValuesAndArgumentsAreInsertedLiterally)
{
    auto tags = Tags({{"CandidateName", "100% <State>"}, {"State", "Ohio"}, {"Pct", "%s%n"}});
    // The tag's value brings in conversions and the argument brings in a tag; both stay as
    // written, so one %s still matches one argument.
    EXPECT_EQ(FormatWith("<Pct> and %s", {BXTEXT("<State> 50%d")}, true, tags), "%s%n and <State> 50%d");
    // A tag's value is expanded for tags in turn, never for conversions.
    EXPECT_EQ(FormatWith("<CandidateName>: %d", {3}, true, tags), "100% Ohio: 3");
    EXPECT_EQ(FormatWith("<Nope> <> a < b", {}, true, tags), "CustomTagNotFound CustomTagNotFound a < b");
    EXPECT_EQ(FormatWith("<State", {}, true, tags), "<State");
    EXPECT_EQ(FormatWith("<State>", {}), "<State>");   // no lookup: tags are left alone
}

TEST(TextFormatter, TagExpansionIsBounded)
{
    auto loop = Tags({{"A", "x<A>"}, {"Big", std::string(5000, 'y') + "<Big><Big>"}});
    const std::string looped = U8(TextFormatter::ExpandTags(Bx("<A>"), loop));
    // Each round turns <A> into x<A>, so the five x show five rounds, after which the remaining
    // tag is left standing.
    EXPECT_EQ(looped, "xxxxx<A>");
    // Every expansion adds 5000 characters and two more tags, so here the length limit ends the
    // growth.
    const BXString big = TextFormatter::ExpandTags(Bx("<Big>"), loop);
    EXPECT_EQ(big.size(), TextFormatter::kMaxResultLength);
    EXPECT_EQ(U8(TextFormatter::ExpandTags(Bx("50% <A"), loop)), "50% <A");
}

TEST(TextFormatter, CheckMatchesKinds)
{
    using K = FormatArg::Kind;
    EXPECT_TRUE(TextFormatter::Check(Bx("%s won %lu votes (%.1f%%)"), {K::Text, K::Unsigned, K::Real}));
    EXPECT_FALSE(TextFormatter::Check(Bx("%s won %lu votes"), {K::Text}));
    EXPECT_FALSE(TextFormatter::Check(Bx("%s"), {K::Integer}));
    EXPECT_FALSE(TextFormatter::Check(Bx("%n"), {K::Integer}));
}

} // namespace
