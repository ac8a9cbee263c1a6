// The payload of a popup request or of a message that opens a screen: reference counted, so
// that the popup queue, the popup window and the sender can each hold it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CCoreRefCount.h"

class CMessageData : public CCoreRefCount {
public:
    CMessageData() = default;
    ~CMessageData() override = default;

    // Hooks derived payloads may give meaning to.
    virtual void Notify(int32_t) {}
    virtual int32_t Query() { return 0; }
    // The answer of a question this payload opened (the message box answers (0, 2) for yes and
    // (0, 1) for no); payloads that ask nothing ignore it.
    virtual void Answer(int32_t, int32_t) {}

    std::string caption;
    std::string text1;
    std::string text2;
    std::string message;
    int32_t id1 = -1;
    int32_t id2 = -1;
    int32_t options[5] = {0, 0, 0, 0, 0};   // options[0]: a message box's button mode (1 or 2 buttons)
    int32_t secondButtonVariant = 0;
    int32_t ref1 = 0;
    int32_t ref2 = 0;
    std::string text4;
    int32_t value = -1;
};
