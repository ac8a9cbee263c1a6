// Hands a listing of online games, made into lobby rows on the bridge's thread, to the lobby
// window on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/foundation/CProcess.h"

class CRefreshGameDataProcess : public CProcess {
public:
    static constexpr int kProcessType = 17;

    explicit CRefreshGameDataProcess(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows);
    void OnInitialize() override;

    size_t GetRowCount() const { return m_rows.size(); }

private:
    std::vector<std::unique_ptr<CJoinGameDataHelper>> m_rows;
};
