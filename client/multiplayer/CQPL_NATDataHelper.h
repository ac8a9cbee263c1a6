// One player's row of the facilitator's NAT table: the player's record and three connection
// flags behind the engine's row interface, with a change flag per column and an update priority
// so that only the changed cells go with the next update.
#pragma once

#include <cstdint>
#include <string>

#include "client/core/CQPL_PlayerData.h"
#include "engine/multiplayer/IMPGameDataStruct.h"

// The facilitator's table and its password (empty), passed to every table operation.
extern const char* const kNATTableName;
extern const char* const kNATTablePassword;

class CQPL_NATDataHelper : public IMPGameDataStruct {
public:
    static constexpr uint32_t kColumnCount = 13;
    enum Column : uint32_t {
        PlayerIDColumn = 0, PlayerNameColumn, TitleIDColumn, GameIDColumn, IPAddressColumn, PortColumn,
        LocalIPColumn, LocalPortColumn, ConnectionDataColumn, IsFullyConnectedColumn, IsConnectedToHostColumn,
        IsHostColumn, ConnectionModeColumn,
    };
    static constexpr int32_t kNumericType = 0;
    static constexpr int32_t kTextType = 1;

    // A new row is sent whole: every cell changed, priority 1.
    CQPL_NATDataHelper();
    // The other row's record, flags and IP text; every cell changed, priority 1; the system
    // fields other than the row id keep their initial values.
    CQPL_NATDataHelper(const CQPL_NATDataHelper& other);
    CQPL_NATDataHelper& operator=(const CQPL_NATDataHelper&) = delete;
    ~CQPL_NATDataHelper() override = default;

    void SetNumericByName(const char* name, int32_t value) override;
    void SetStringByName(const char* name, const char* text) override;
    void SetBinaryByName(const char*, const void*, uint32_t) override {}
    void SetPointerByName(const char*, void*) override {}
    int32_t GetNumeric(uint32_t index) const override;
    int32_t GetNumericByName(const char* name) const override;
    // Texts converted to UTF-8 stay valid until the next GetString on this row.
    const char* GetString(uint32_t index) const override;
    const char* GetStringByName(const char* name) const override;
    const void* GetBinary(uint32_t, uint32_t& length) const override { length = 0; return nullptr; }
    const void* GetBinaryByName(const char*, uint32_t& length) const override { length = 0; return nullptr; }
    void* GetPointer(uint32_t) const override { return nullptr; }
    void* GetPointerByName(const char*) const override { return nullptr; }
    const char* const* GetColumnNames() const override;
    const int32_t* GetColumnTypes() const override;
    uint32_t GetColumnCount() const override { return kColumnCount; }
    const char* GetColumnName(uint32_t index) const override;   // "" past the last column
    int32_t GetColumnType(uint32_t index) const override;       // text past the last column
    bool IsCellChanged(uint32_t index) const override { return index < kColumnCount && m_changed[index] != 0; }
    void SetCellChanged(uint32_t index, bool changed) override;
    uint32_t GetChangedCellCount() const override;
    void SetAllCellsChanged(bool changed) override;
    bool HasChanges() const override { return GetChangedCellCount() != 0; }
    void RaiseUpdatePriority(uint32_t priority) override;
    uint32_t GetUpdatePriority() const override { return m_updatePriority; }
    void ResetUpdatePriority() override { m_updatePriority = 0; }

    // The column of a name (exact, case-sensitive), -1 when none.
    static int32_t FindColumn(const char* name);

    // --- What the connection manager does with its own row.
    // The record with its connections; row id and IP text follow; columns 0-7 and 12 changed.
    void FillFromPlayer(const CQPL_PlayerData& record);
    // The record's values that differ from the character's, without the addresses and ports.
    void UpdateFromCharacter(const CQPL_PlayerData& character);
    void SetExternalEndpoint(const std::u16string& ip, int32_t port);
    void SetLocalEndpoint(const std::u16string& ip, int32_t port);
    void SetIsConnectedToHost(int32_t value);
    // Connections cleared, not connected to the host, fully connected kept only for the host.
    void ResetRow();
    void AddConnection(const PlayerConnectionData& entry);
    // rebuild: the connection XML is written again from the entries first.
    void PublishConnectionData(bool rebuild);

    CQPL_PlayerData& Player() { return m_player; }
    const CQPL_PlayerData& Player() const { return m_player; }
    int32_t IsFullyConnected = 0;
    int32_t IsConnectedToHost = 0;
    int32_t IsHost = 0;
    const std::string& GetIPText() const { return m_ipText; }

private:
    void MarkChanged(uint32_t column) { m_changed[column] = 1; }
    void RefreshIPText();

    int32_t m_changed[kColumnCount];
    CQPL_PlayerData m_player;
    std::string m_ipText;                 // the record's IP as UTF-8, handed out by GetString
    uint32_t m_updatePriority = 1;
    mutable std::string m_stringBuffer;   // GetString's converted texts
};

// The engine's row factory: a new row, or null when memory runs out.
IMPGameDataStruct* CreateNATDataHelper();
