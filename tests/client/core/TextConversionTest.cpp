// UTF-16/UTF-8 strings, buffers and arrays of buffers, with their null and empty rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/core/TextConversion.h"

namespace {

const char16_t kWide[] = u"Zo\u00eb \u540d\U0001F600";          // 2-, 3- and 4-byte UTF-8 forms
const char kUtf8[] = "Zo\xc3\xab \xe5\x90\x8d\xf0\x9f\x98\x80";

// Frees a buffer when the test ends.
template <class T>
struct Owned {
    T* p;
    explicit Owned(T* q) : p(q) {}
    ~Owned() { std::free(p); }
};

TEST(TextConversion, StringsBothWays)
{
    std::string narrow = "old";
    AssignWideCStringAsUtf8(narrow, kWide);
    EXPECT_EQ(narrow, kUtf8);
    AssignWideCStringAsUtf8(narrow, nullptr);
    EXPECT_EQ(narrow, "");
    narrow = "old";
    AssignWideCStringAsUtf8(narrow, u"");
    EXPECT_EQ(narrow, "");

    std::u16string wide = u"old";
    AssignUtf8CString(wide, kUtf8);
    EXPECT_EQ(wide, kWide);
    AssignUtf8CString(wide, nullptr);
    EXPECT_EQ(wide, u"");

    narrow = "old";
    EXPECT_EQ(WStringToUtf8String(kWide, narrow), 1);
    EXPECT_EQ(narrow, kUtf8);
    EXPECT_EQ(WStringToUtf8String(u"", narrow), 1);
    EXPECT_EQ(narrow, "");
    // Up to the first zero.
    EXPECT_EQ(WStringToUtf8String(std::u16string(u"ab\0cd", 5), narrow), 1);
    EXPECT_EQ(narrow, "ab");

    wide = u"old";
    EXPECT_EQ(Utf8CStringToWString(kUtf8, wide), 1);
    EXPECT_EQ(wide, kWide);
    EXPECT_EQ(Utf8CStringToWString(nullptr, wide), 1);
    EXPECT_EQ(wide, u"");
    wide = u"old";
    EXPECT_EQ(Utf8ToWString(kUtf8, 2, wide), 1);
    EXPECT_EQ(wide, u"Zo");
    EXPECT_EQ(Utf8ToWString(kUtf8, 0, wide), 1);
    EXPECT_EQ(wide, u"");
    // A bad byte becomes U+FFFD: text from outside never fails the conversion.
    EXPECT_EQ(Utf8CStringToWString("a\xff", wide), 1);
    EXPECT_EQ(wide, u"a\uFFFD");
}

TEST(TextConversion, BuffersAndTheirNullAndEmptyRules)
{
    int length = -7;
    // Empty std::u16string: null, out length untouched.
    EXPECT_EQ(WStringToNewUtf8Buffer(u"", &length), nullptr);
    EXPECT_EQ(WStringToNewWideBuffer(u"", &length), nullptr);
    EXPECT_EQ(length, -7);
    // Null texts: null.
    EXPECT_EQ(DuplicateWideString(nullptr, 0), nullptr);
    EXPECT_EQ(DuplicateNarrowString(nullptr), nullptr);
    EXPECT_EQ(CopyWStringToWideOut(nullptr, 0, &length), nullptr);
    EXPECT_EQ(CopyWStringToUtf8Out(nullptr, 0, &length), nullptr);
    EXPECT_EQ(Utf8ToNewWideBuffer(nullptr, 0), nullptr);
    EXPECT_EQ(length, -7);
    // Empty (non-null) texts: a buffer holding "".
    {
        Owned<char> u8(CopyWStringToUtf8Out(u"", 0, &length));
        ASSERT_NE(u8.p, nullptr);
        EXPECT_STREQ(u8.p, "");
        EXPECT_EQ(length, 0);
        Owned<char16_t> w(DuplicateWideString(u"", 0));
        ASSERT_NE(w.p, nullptr);
        EXPECT_EQ(w.p[0], 0);
    }
    // Conversions with lengths.
    {
        Owned<char> u8(WStringToNewUtf8Buffer(kWide, &length));
        ASSERT_NE(u8.p, nullptr);
        EXPECT_STREQ(u8.p, kUtf8);
        EXPECT_EQ(length, static_cast<int>(std::strlen(kUtf8)));
        Owned<char16_t> w(WStringToNewWideBuffer(kWide, &length));
        EXPECT_EQ(std::u16string(w.p), kWide);
        EXPECT_EQ(length, 7);   // the emoji is two units
        Owned<char16_t> back(Utf8ToNewWideBuffer(kUtf8, 0));
        EXPECT_EQ(std::u16string(back.p), kWide);
        Owned<char> n(DuplicateNarrowString("abc"));
        EXPECT_STREQ(n.p, "abc");
    }
    // A length inside the text copies that much; a terminator inside the length ends the copy
    // and the rest of the buffer is zero.
    {
        Owned<char16_t> part(CopyWStringToWideOut(u"abcdef", 3, &length));
        EXPECT_EQ(std::u16string(part.p), u"abc");
        EXPECT_EQ(length, 3);
        char16_t padded[8] = {u'a', u'b', 0, u'x', u'y', 0, 0, 0};
        Owned<char16_t> stop(DuplicateWideString(padded, 5));
        EXPECT_EQ(std::u16string(stop.p), u"ab");
        for (int i = 2; i <= 5; ++i) EXPECT_EQ(stop.p[i], 0) << i;
        Owned<char> u8(CopyWStringToUtf8Out(u"abcdef", 2, &length));
        EXPECT_STREQ(u8.p, "ab");
    }
}

TEST(TextConversion, ArraysOfBuffers)
{
    // Vector to array: one buffer per element, "" for an empty one.
    char16_t** array = reinterpret_cast<char16_t**>(0x1);
    int count = 9;
    EXPECT_EQ(WStringVectorToWideArray({}, &array, &count), 0);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(WStringVectorToWideArray({u"one", u"", kWide}, &array, &count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::u16string(array[0]), u"one");
    EXPECT_EQ(std::u16string(array[1]), u"");
    EXPECT_EQ(std::u16string(array[2]), kWide);
    // Count 0 frees nothing and leaves the array as it was.
    EXPECT_EQ(FreeStringArray(&array, 0), 0);
    EXPECT_NE(array, nullptr);
    EXPECT_EQ(FreeStringArray(&array, count), 1);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(FreeStringArray(&array, 3), 0);

    // UTF-8 array to UTF-16 array: a null entry stays null.
    const char* utf8[] = {"first", nullptr, kUtf8};
    char16_t** wide = reinterpret_cast<char16_t**>(0x2);
    EXPECT_EQ(Utf8ArrayToWideArray(utf8, &wide, 0), 0);
    EXPECT_EQ(wide, reinterpret_cast<char16_t**>(0x2));
    ASSERT_EQ(Utf8ArrayToWideArray(utf8, &wide, 3), 1);
    EXPECT_EQ(std::u16string(wide[0]), u"first");
    EXPECT_EQ(wide[1], nullptr);
    EXPECT_EQ(std::u16string(wide[2]), kWide);

    char** narrow = nullptr;
    ASSERT_EQ(WideArrayToUtf8Array(wide, &narrow, 3), 1);
    EXPECT_STREQ(narrow[0], "first");
    EXPECT_EQ(narrow[1], nullptr);
    EXPECT_STREQ(narrow[2], kUtf8);
    EXPECT_EQ(FreeStringArray(&wide, 3), 1);
    EXPECT_EQ(FreeStringArray(&narrow, 3), 1);

    // Arrays to vectors append (null entries as ""), never clear.
    std::vector<std::u16string> out{u"kept"};
    EXPECT_EQ(Utf8ArrayToWStringVector(utf8, 3, out), 1);
    EXPECT_EQ(Utf8ArrayToWStringVector(nullptr, 3, out), 0);
    EXPECT_EQ(Utf8ArrayToWStringVector(utf8, 0, out), 0);
    const char16_t* wideIn[] = {u"x", nullptr};
    EXPECT_EQ(WideArrayToWStringVector(out, wideIn, 2), 1);
    EXPECT_EQ(WideArrayToWStringVector(out, wideIn, 0), 0);
    const std::vector<std::u16string> expected{u"kept", u"first", u"", kWide, u"x", u""};
    EXPECT_EQ(out, expected);
}

} // namespace
