// The login record: setting, deep copies and what counts as the same login.
#include <gtest/gtest.h>

#include "client/core/QPLLoginCredentials.h"

namespace {

// Builds a record whose password is marked as enciphered, which is what the 1 stands for.
QPLLoginCredentials Login(const char16_t* id, const char16_t* password)
{
    QPLLoginCredentials c;
    c.SetFromText(id, password, 1);
    return c;
}

// Ids are compared without regard to the case of A-Z, passwords exactly. Two empty records count
// as the same login.
TEST(LoginCredentials, SameLoginIgnoresTheIdsCaseOnly)
{
    struct Case {
        const char16_t *id1, *pw1, *id2, *pw2;
        bool same;
    };
    const Case cases[] = {
        {u"", u"", u"", u"", true},
        {u"Ann@Example.org", u"6jzbX6Cep5RYgfmUuKD9ow==", u"ann@example.ORG", u"6jzbX6Cep5RYgfmUuKD9ow==", true},
        // Base64 cipher texts: a password differing in case is another password.
        {u"ann", u"6jzbX6Cep5RYgfmUuKD9ow==", u"ann", u"6JZBX6CEP5RYGFMUUKD9OW==", false},
        {u"ann", u"abc", u"ann", u"abcd", false},
        {u"ann", u"abc", u"bob", u"abc", false},
        {u"ann\u00c9", u"x", u"ann\u00e9", u"x", false},   // only A-Z fold
    };
    for (const Case& c : cases) {
        const QPLLoginCredentials a = Login(c.id1, c.pw1), b = Login(c.id2, c.pw2);
        EXPECT_EQ(QPLLoginCredentials::IsSameLogin(a, b), c.same);
        // The swapped call checks that the answer does not depend on which record comes first.
        EXPECT_EQ(QPLLoginCredentials::IsSameLogin(b, a), c.same);
    }
    // This record differs from the other in its enciphered mark and its user name, yet still
    // matches: neither takes part in the comparison.
    QPLLoginCredentials typed = Login(u"ann", u"pw");
    typed.IsEnciphered = 0;
    typed.UserName = u"Ann";
    EXPECT_TRUE(QPLLoginCredentials::IsSameLogin(typed, Login(u"ann", u"pw")));
}

TEST(LoginCredentials, SetKeepsTheServicesValuesAndCopiesAreDeep)
{
    QPLLoginCredentials c;
    EXPECT_EQ(c.IsEnciphered, 0);
    EXPECT_TRUE(c.LoginID.empty() && c.Password.empty() && c.UserName.empty() && c.Email.empty());
    c.UserName = u"Ann";
    c.Email = u"ann@example.org";
    // Set replaces the id, the password and the mark, and leaves the user name and email from
    // before in place.
    c.Set(u"id", u"pw", 1);
    EXPECT_EQ(c.UserName, u"Ann");
    EXPECT_EQ(c.IsEnciphered, 1);

    QPLLoginCredentials copy(c);
    // The source is changed after the copy was made; a copy sharing its text would now read
    // "changed".
    c.UserName = u"changed";
    EXPECT_EQ(copy.UserName, u"Ann");
    EXPECT_EQ(copy.Email, u"ann@example.org");
    EXPECT_EQ(copy.Password, u"pw");

    // A null text is stored as empty, so the old password "pw" is cleared and not kept. The same
    // holds for a null id below.
    copy.SetFromText(u"other", nullptr, 0);
    EXPECT_EQ(copy.LoginID, u"other");
    EXPECT_EQ(copy.Password, u"");
    EXPECT_EQ(copy.IsEnciphered, 0);
    copy.SetFromText(nullptr, u"p", 1);
    EXPECT_EQ(copy.LoginID, u"");

    QPLLoginCredentials assigned;
    // Assignment takes the values c holds now, so the user name is "changed", while the earlier
    // copy kept "Ann".
    assigned = c;
    EXPECT_EQ(assigned.LoginID, u"id");
    EXPECT_EQ(assigned.UserName, u"changed");
}

} // namespace
