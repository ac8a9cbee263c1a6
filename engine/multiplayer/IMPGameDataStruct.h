// One row of the engine's game table as the engine reads and writes it, without knowing its
// columns: the row object answers for its columns, types, values and changed cells.
#pragma once

#include <cstdint>

#include "platform/raknet/RakNetTypes.h"

class IMPGameDataStruct {
public:
    static constexpr size_t kTextCapacity = 260;   // each text field: 259 characters and a terminator

    IMPGameDataStruct();
    virtual ~IMPGameDataStruct() = default;

    virtual void SetNumericByName(const char* name, int32_t value) = 0;
    virtual void SetStringByName(const char* name, const char* text) = 0;
    virtual void SetBinaryByName(const char* name, const void* data, uint32_t length) = 0;
    virtual void SetPointerByName(const char* name, void* pointer) = 0;
    virtual int32_t GetNumeric(uint32_t index) const = 0;
    virtual int32_t GetNumericByName(const char* name) const = 0;
    virtual const char* GetString(uint32_t index) const = 0;
    virtual const char* GetStringByName(const char* name) const = 0;
    virtual const void* GetBinary(uint32_t index, uint32_t& length) const = 0;
    virtual const void* GetBinaryByName(const char* name, uint32_t& length) const = 0;
    virtual void* GetPointer(uint32_t index) const = 0;
    virtual void* GetPointerByName(const char* name) const = 0;
    virtual const char* const* GetColumnNames() const = 0;
    virtual const int32_t* GetColumnTypes() const = 0;
    virtual uint32_t GetColumnCount() const = 0;
    virtual const char* GetColumnName(uint32_t index) const = 0;
    virtual int32_t GetColumnType(uint32_t index) const = 0;
    // By default every cell counts as changed and every update has priority 1.
    virtual bool IsCellChanged(uint32_t index) const { return index < GetColumnCount(); }
    virtual void SetCellChanged(uint32_t /*index*/, bool /*changed*/) {}
    virtual uint32_t GetChangedCellCount() const { return GetColumnCount(); }
    virtual void SetAllCellsChanged(bool /*changed*/) {}
    virtual bool HasChanges() const { return true; }
    virtual void RaiseUpdatePriority(uint32_t /*priority*/) {}
    virtual uint32_t GetUpdatePriority() const { return 1; }
    virtual void ResetUpdatePriority() {}

    int32_t GetRowId() const { return m_rowId; }
    void SetRowId(int32_t id) { m_rowId = id; }
    const char* GetAddressText() const { return m_addressText; }
    void SetAddressText(const char* text);
    const char* GetGuidText() const { return m_guidText; }
    void SetGuidText(const char* text);
    const RakNet::SystemAddress& GetSystemAddress() const { return m_systemAddress; }
    void SetSystemAddress(const RakNet::SystemAddress& address) { m_systemAddress = address; }

protected:
    // Copies at most kTextCapacity - 1 characters and terminates.
    static void CopyText(char* field, const char* text);

private:
    int32_t m_rowId = -1;
    char m_addressText[kTextCapacity] = {};
    char m_guidText[kTextCapacity] = {};
    RakNet::SystemAddress m_systemAddress;
};
