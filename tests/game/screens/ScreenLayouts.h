// Layout records for screens under test: one plain control per name, as a layout pack gives them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/ui/UiObjectRecord.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "engine/ui/classEditFieldWin.h"

namespace screentest {

struct ControlSize {
    int16_t width, height;
};

// Controls of the names, of the sizes given (40 x 20 for the rest), one below the other; the
// window then counts as laid out.
inline void GiveLayout(classEditFieldWin& window, std::initializer_list<const char*> names,
                       std::initializer_list<ControlSize> sizes = {})
{
    auto size = sizes.begin();
    auto records = std::make_shared<UiObjectRecordList>();
    int16_t y = 0;
    for (const char* name : names) {
        UiObjectRecord record;
        record.type = 0;
        record.objId = name;
        record.tag = "Plain";
        record.left = 0;
        record.top = y;
        record.width = size != sizes.end() ? size->width : 40;
        record.height = size != sizes.end() ? size->height : 20;
        if (size != sizes.end()) ++size;
        y = static_cast<int16_t>(y + record.height);
        records->push_back(record);
    }
    window.SetLayoutRecords(records);
    window.SetUsesLayout(1);
}

} // namespace screentest
