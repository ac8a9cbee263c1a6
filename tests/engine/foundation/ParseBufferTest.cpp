// Tests of the text tokenizer and the layout expression evaluator.
#include <cmath>

#include <gtest/gtest.h>

#include "FoundationTextSupport.h"
#include "engine/foundation/ParseBuffer.h"

using bxtest::Bx;
using bxtest::U8;

namespace {

// A row pairs an expression with the value the evaluator must return. Operators are applied from
// left to right, so "=2+3*4" is (2+3)*4 = 20, while brackets still group and "=2*(3+4)" is 14.
struct ExpressionCase {
    const char* text;
    double expected;
};

// Worked by hand from the evaluator's rules (no precedence, one reduction per operator).
const ExpressionCase kExpressions[] = {
    {"=2+3*4", 20},        {"=10-2-3", 5},        {"=2*(3+4)", 14},      {"=(2+3)*(1+1)", 10},
    {"=-5+2", -3},         {"=8%2", 4},           {"=2*-3", -3},         {"Width=640/2", 320},
    {"640", 640},          {"", 0},               {"= 1 + 2 ", 3},       {"=(-5)", -5},
    {"=1+2)", 3},          {")))", 0},            {"=)", 0},             {"=((", 0},
    {"=12*", 12},          {"X = 3 * 3 - 1", 8},  {"=(7", 7},
};

TEST(ParseBufferExpression, EvaluatesInTheEnginesOwnOrder)
{
    // The rows also pin down incomplete input: "Width=640/2" is 320 because the text up to the
    // equals sign is passed over, "=12*" keeps its left value 12, and "=1+2)" stops at the stray
    // bracket with 3.
    for (const ExpressionCase& c : kExpressions) {
        ParseBuffer buffer;
        // The converted string is a temporary that dies at the end of this statement, so the
        // evaluation below works only if the buffer took its own copy.
        buffer.SetBuffer(Bx(c.text).c_str(), 0);
        EXPECT_DOUBLE_EQ(buffer.EvaluateExpression(), c.expected) << "expression: " << c.text;
    }
}

TEST(ParseBufferExpression, DivisionByZeroIsNotACrash)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT("=7/0"), 0);
    // The division is carried out in floating point, so the result is an infinity that the caller
    // has to expect, not a trap.
    EXPECT_TRUE(std::isinf(buffer.EvaluateExpression()));
}

TEST(ParseBufferExpression, AttachedTextIsNeverWritten)
{
    const BXCHAR text[] = BXTEXT("= 4 * 5");
    ParseBuffer buffer;
    buffer.AttachBuffer(text, static_cast<uint32_t>(BxStrLen(text)));
    EXPECT_DOUBLE_EQ(buffer.EvaluateExpression(), 20);
    // The blanks are still in place after evaluating, so a change that squeezes them out in the
    // text itself would fail here.
    EXPECT_EQ(U8(text), "= 4 * 5");
}

TEST(ParseBuffer, FindDelimiterReturnsTokensAndStopsOnTheDelimiter)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT(";;ab,cd"), 0);
    // Neither start value is a result the calls below can give, so an output that was left
    // unwritten shows up.
    int length = -7, start = -7;
    const BXCHAR* token = buffer.FindDelimiter(BXTEXT(";,"), &length, &start);
    ASSERT_NE(token, nullptr);
    // The token points into the text and is not cut off by a terminator (",cd" follows), so it has
    // to be read with its length.
    EXPECT_EQ(U8(BXString(token, length)), "ab");
    EXPECT_EQ(start, 2);
    EXPECT_EQ(buffer.CurrentChar(), BXCHAR(','));
    // The cursor still stands on the comma, and this call steps over it just as the first one
    // stepped over the two semicolons.
    token = buffer.FindDelimiter(BXTEXT(";,"), &length, &start);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(U8(BXString(token, length)), "cd");
    // Running out of tokens gives null and also resets both outputs, to length 0 and start -1.
    EXPECT_EQ(buffer.FindDelimiter(BXTEXT(";,"), &length, &start), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(buffer.FindDelimiter(nullptr, &length, &start), nullptr);
}

TEST(ParseBuffer, CommentStartStepsOverColonSlashSlash)
{
    struct Case {
        const char* line;
        // Offset where the line ends after the search: the start of the comment, or the normal end
        // of the line if there is none. In the first row the slashes at 11 follow a colon and are
        // skipped, so the answer is 18.
        uint32_t end;
    } cases[] = {
        {"url=scheme://host // note", 18}, {"a//b", 1}, {"//x", 0}, {"plain", 5}, {"x:/", 3}, {"a:// b\nc", 6},
    };
    for (const Case& c : cases) {
        ParseBuffer buffer;
        buffer.SetBuffer(Bx(c.line).c_str(), 0);
        buffer.FindCommentStart();
        EXPECT_EQ(buffer.GetLineEnd(), c.end) << c.line;
    }
}

TEST(ParseBuffer, TrimLineEndKeepsOneCharacter)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT("   "), 0);
    buffer.TrimLineEnd();
    EXPECT_EQ(buffer.LineLength(), 1u);
    buffer.SetBuffer(BXTEXT("ab  \r\nc"), 0);
    // The two blanks go together with the line break, which leaves "ab"; the "c" belongs to the
    // next line.
    buffer.TrimLineEnd();
    EXPECT_EQ(buffer.LineLength(), 2u);
}

TEST(ParseBuffer, NextLineSkipsEmptyLines)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT("a\r\n\r\nb"), 0);
    buffer.FindLineEnd();
    EXPECT_EQ(buffer.LineLength(), 1u);
    // One call passes both line breaks, at offsets 1 to 4, and lands on the "b" at 5.
    buffer.NextLine();
    EXPECT_EQ(buffer.CurrentChar(), BXCHAR('b'));
    EXPECT_EQ(buffer.GetMark(), 5u);
    buffer.NextLine();
    EXPECT_TRUE(buffer.AtEndOfText());
}

TEST(ParseBuffer, WordsAndSkipTo)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT("  one two\nthree"), 0);
    buffer.FindLineEnd();
    buffer.SkipSpaces();
    EXPECT_EQ(buffer.GetCursor(), 2u);
    buffer.SkipWord();
    EXPECT_EQ(buffer.CurrentChar(), BXCHAR('t'));
    EXPECT_EQ(buffer.SkipTo(BXCHAR('x'), false), E_FAIL);   // stops at the line's end
    EXPECT_EQ(buffer.GetCursor(), 9u);
    // With true the search may cross the line break at 9, and it stops on the first "e" of
    // "three", at 13.
    EXPECT_EQ(buffer.SkipTo(BXCHAR('e'), true), S_OK);
    EXPECT_EQ(buffer.GetCursor(), 13u);
}

TEST(ParseBuffer, RewritingOperations)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT("a\tb"), 0);
    // A tab becomes a fixed number of blanks, here four, and is not aligned to a column.
    buffer.ExpandTabs(4);
    EXPECT_EQ(U8(buffer.GetText()), "a    b");
    buffer.SetBuffer(BXTEXT("a\t\tb"), 0);
    buffer.ExpandTabs(0);
    EXPECT_EQ(U8(buffer.GetText()), "ab");
    buffer.SetBuffer(BXTEXT("x\r\ny\n"), 0);
    buffer.StripLineBreaks();
    EXPECT_EQ(U8(buffer.GetText()), "xy");
    buffer.SetBuffer(BXTEXT(" a b "), 0);
    buffer.RemoveBlanks();
    EXPECT_EQ(U8(buffer.GetText()), "ab");
}

TEST(ParseBuffer, OverwriteAtNeverWritesPastTheBuffer)
{
    ParseBuffer buffer;
    buffer.SetBuffer(BXTEXT("abcdef"), 0);
    // The last argument is the width of the field: offsets 1 to 3 receive "X", "Y" and a blank as
    // filler.
    buffer.OverwriteAt(BXTEXT("XY"), 1, 3);
    EXPECT_EQ(U8(buffer.GetText()), "aXY ef");
    buffer.OverwriteAt(BXTEXT("Z"), 4, 1000000);   // clipped to the capacity
    EXPECT_EQ(buffer.GetText()[4], BXCHAR('Z'));
}

TEST(ParseBuffer, StorageAndAttachedTexts)
{
    const BXCHAR text[] = BXTEXT("caller");
    ParseBuffer buffer;
    EXPECT_EQ(buffer.GetCapacity(), 129u);
    EXPECT_EQ(buffer.AttachBuffer(text, 6), 6u);
    buffer.SetBufferSize(1000);   // ignored while attached
    EXPECT_EQ(buffer.GetText(), text);
    EXPECT_EQ(buffer.GetSize(), 6u);
    EXPECT_EQ(buffer.GetCapacity(), 6u);
    buffer.SetBuffer(BXTEXT("own"), 0);   // copies: the caller's text is left alone
    EXPECT_NE(buffer.GetText(), text);
    EXPECT_EQ(U8(buffer.GetText()), "own");
    // The size of a copied text counts the terminator, 3 + 1, whereas an attached text has just
    // the size its caller passed.
    EXPECT_EQ(buffer.GetSize(), 4u);
    buffer.AttachBuffer(nullptr, 0);
    EXPECT_TRUE(buffer.AtEndOfText());
}
} // namespace
