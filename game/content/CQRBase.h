// Questions and responses of the interviews: their common base and the two kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

class CQRBase : public CCoreRefCount {
public:
    static constexpr int32_t kQuestion = 0;
    static constexpr int32_t kResponse = 1;

    explicit CQRBase(int32_t kind) : m_kind(kind) {}

    int32_t GetKind() const { return m_kind; }
    // The wording shown; line breaks where the file had '|'.
    const std::string& GetDisplay() const { return m_display; }
    const std::string& GetTag() const { return m_tag; }
    const std::string& GetSummary() const { return m_summary; }
    void SetDisplay(const char* text) { m_display = text ? text : ""; }
    void SetTag(const char* text) { m_tag = text ? text : ""; }
    void SetSummary(const char* text) { m_summary = text ? text : ""; }

private:
    int32_t m_kind;
    std::string m_display;
    std::string m_tag;
    std::string m_summary;
};

class CQuestion : public CQRBase {
public:
    CQuestion() : CQRBase(kQuestion) {}

    bool IsMainQuestion() const { return m_main; }
    void SetMainQuestion(bool main) { m_main = main; }
    const std::string& GetIssue() const { return m_issue; }
    void SetIssue(const char* text) { m_issue = text ? text : ""; }
    const std::string& GetForum() const { return m_forum; }
    void SetForum(const char* text) { m_forum = text ? text : ""; }
    const std::vector<std::string>& GetResponses() const { return m_responses; }
    // Appends the upper-case tag unless the list holds it already.
    void AddResponse(const char* tag);
    // The upper case of the forum followed by the tag: the question's key in its scenario.
    std::string GetKey() const;

private:
    bool m_main = false;
    std::string m_issue;
    std::string m_forum;
    std::vector<std::string> m_responses;
};

// How a response moves one issue: three kinds (candidate stance, state importance, state
// position) by three parties (left, right, independent).
struct ResponseModifier {
    static constexpr int kKinds = 3;
    static constexpr int kParties = 3;
    std::string issue;   // upper case once added to a response
    std::array<std::array<int16_t, kParties>, kKinds> values{};

    bool operator==(const ResponseModifier& other) const = default;
};

class CResponse : public CQRBase {
public:
    static constexpr int kAttributes = 2;   // 0 "Intelligence", 1 "Charisma"

    CResponse() : CQRBase(kResponse) {}

    const std::string& GetCounter() const { return m_counter; }
    void SetCounter(const char* text) { m_counter = text ? text : ""; }
    const std::string& GetForum() const { return m_forum; }
    void SetForum(const char* text) { m_forum = text ? text : ""; }
    // Attribute limits; 0 for an attribute index of 2 or more (setters ignore one).
    int8_t GetAttribMin(int attribute) const;
    int8_t GetAttribMax(int attribute) const;
    void SetAttribMin(int attribute, int8_t value);
    void SetAttribMax(int attribute, int8_t value);
    const std::vector<ResponseModifier>& GetModifiers() const { return m_modifiers; }
    // Files the record under its upper-case issue, replacing a record of that issue whole.
    void AddModifier(const ResponseModifier& record);
    std::string GetKey() const;

private:
    std::string m_counter;
    std::string m_forum;
    std::array<int8_t, kAttributes> m_min{};
    std::array<int8_t, kAttributes> m_max{};
    std::vector<ResponseModifier> m_modifiers;
};
