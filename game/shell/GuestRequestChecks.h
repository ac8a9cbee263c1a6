// What the host checks of each field of each request a guest may send, in one table: the
// validators and the receipt checks implement it, and the tests walk it with values out of range.
#pragma once

#include <cstdint>
#include <span>

enum class GuestFieldRule : uint8_t {
    Checked,      // refused unless the check holds
    Replaced,     // the host puts its own value in before confirming
    Free,         // any value is harmless (shown text, a flag read as true or false)
};

struct GuestRequestField {
    int32_t request;     // the request's identifier
    const char* field;   // the payload field
    GuestFieldRule rule;
    const char* check;   // what the host checks, or why it need not
};

std::span<const GuestRequestField> GetGuestRequestChecks();
