// One listed game of the lobby's join list: a JoinGameData record behind the row interface of
// the engine's game table, 16 columns.
#pragma once

#include <cstdint>

#include "engine/multiplayer/IMPGameDataStruct.h"

struct JoinGameData {
    uint32_t header = 260;   // capacity of each text field
    char playerName[260] = {};
    char candidateName[260] = {};
    char gameName[260] = {};
    char scenario[260] = {};
    char scenarioImage[260] = {};
    char party[260] = {};
    char ipAddress[260] = {};
    int32_t pingTime = 0;
    int32_t gameSpeed = 0;
    int32_t numTurns = 0;
    int32_t startingFunds = 0;
    char version[260] = {};
    char dataVersion[260] = {};
    int32_t gameId = 0;
    int32_t isPrivate = 0;
    // Kept so that the table keeps its 16 columns; a host never publishes its password here.
    char gamePassword[260] = {};
};

// Clears a record and sets its header word.
void InitJoinGameData(JoinGameData& record);

class CJoinGameDataHelper : public IMPGameDataStruct {
public:
    static constexpr uint32_t kColumnCount = 16;

    CJoinGameDataHelper();
    explicit CJoinGameDataHelper(const JoinGameData& record);
    void SetData(const JoinGameData& record) { m_data = record; }
    const JoinGameData& GetData() const { return m_data; }
    JoinGameData& Data() { return m_data; }

    void SetNumericByName(const char* name, int32_t value) override;
    void SetStringByName(const char* name, const char* text) override;
    void SetBinaryByName(const char*, const void*, uint32_t) override {}
    void SetPointerByName(const char*, void*) override {}
    int32_t GetNumeric(uint32_t index) const override;
    int32_t GetNumericByName(const char* name) const override;
    const char* GetString(uint32_t index) const override;
    const char* GetStringByName(const char* name) const override;
    const void* GetBinary(uint32_t, uint32_t& length) const override { length = 0; return nullptr; }
    const void* GetBinaryByName(const char*, uint32_t& length) const override { length = 0; return nullptr; }
    void* GetPointer(uint32_t) const override { return nullptr; }
    void* GetPointerByName(const char*) const override { return nullptr; }
    const char* const* GetColumnNames() const override;
    const int32_t* GetColumnTypes() const override;
    uint32_t GetColumnCount() const override { return kColumnCount; }
    const char* GetColumnName(uint32_t index) const override;
    int32_t GetColumnType(uint32_t index) const override;

    // The column's index, or -1 for a name that is not one of the 16 (exact match).
    static int32_t ColumnIndex(const char* name);
    // How many times the name map was filled (once per process).
    static uint32_t NameMapFills();

private:
    int32_t* NumericField(uint32_t index);
    const int32_t* NumericField(uint32_t index) const;
    char* TextField(uint32_t index);
    const char* TextField(uint32_t index) const;

    JoinGameData m_data;
};

// A new default row for the engine's row factory; null when allocation fails.
IMPGameDataStruct* CreateJoinGameDataHelper();
