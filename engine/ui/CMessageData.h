// The base of every popup payload: a popup request owns its payload and destroys it through
// this base.
#pragma once

class CMessageData {
public:
    CMessageData() = default;
    virtual ~CMessageData() = default;
    CMessageData(const CMessageData&) = delete;
    CMessageData& operator=(const CMessageData&) = delete;
};
