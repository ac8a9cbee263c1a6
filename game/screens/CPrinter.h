// One printer the spooler knows: its name, port, time-outs and attribute bits, its device
// context while a print is prepared, and the print jobs waiting for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/print/WinPrint.h"

class CPrintJob;

class CPrinter : public CCoreRefCount {
public:
    CPrinter() = default;
    ~CPrinter() override;   // releases the jobs, deletes the device context

    // The spooler's level-5 record (name and port copied).
    void SetInfo(const char* name, const char* port, uint32_t attributes, uint32_t deviceNotSelectedTimeout,
                 uint32_t transmissionRetryTimeout);
    const std::string& GetName() const { return m_name; }
    const std::string& GetPort() const { return m_port; }
    uint32_t GetAttributes() const { return m_attributes; }   // PRINTER_ATTRIBUTE_* bits
    bool HasAttribute(uint32_t bit) const { return (m_attributes & bit) != 0; }
    uint32_t GetDeviceNotSelectedTimeout() const { return m_deviceNotSelectedTimeout; }
    uint32_t GetTransmissionRetryTimeout() const { return m_transmissionRetryTimeout; }
    bool IsDefault() const { return HasAttribute(PRINTER_ATTRIBUTE_DEFAULT); }
    void SetDefault(bool on);

    // Opens the device context on the printer's default paper; 0 or E_FAIL (also when the
    // printer cannot stretch a DIB onto its page).
    HRESULT PrepareToPrint();
    // The printer's data, one debug-log line each.
    void LogInfo();
    // A new job owned by the printer, with a reference for the caller; null when out of memory.
    CPrintJob* CreatePrintJob(const char* name);
    // Prints every job in order, then releases them all; 0 or E_FAIL without a device context.
    HRESULT ProcessPrintJobs();
    // Deletes the device context; 0 or E_FAIL.
    HRESULT FinishPrinting();
    // Drops every job (leaked ones reported).
    void ReleaseJobs();
    size_t GetJobCount() const { return m_jobs.size(); }

    HDC GetDC() const { return m_dc; }
    // Device capabilities; 0 without a device context.
    int32_t GetDpiX() const { return Caps(LOGPIXELSX); }
    int32_t GetDpiY() const { return Caps(LOGPIXELSY); }
    int32_t GetPrintableWidth() const { return Caps(HORZRES); }
    int32_t GetPrintableHeight() const { return Caps(VERTRES); }
    int32_t GetUnprintableWidth() const { return Caps(PHYSICALWIDTH) - Caps(HORZRES); }
    int32_t GetUnprintableHeight() const { return Caps(PHYSICALHEIGHT) - Caps(VERTRES); }
    int32_t GetPhysicalOffsetX() const { return Caps(PHYSICALOFFSETX); }
    int32_t GetPhysicalOffsetY() const { return Caps(PHYSICALOFFSETY); }
    int32_t GetPhysicalWidth() const { return Caps(PHYSICALWIDTH); }
    int32_t GetPhysicalHeight() const { return Caps(PHYSICALHEIGHT); }

private:
    int32_t Caps(int index) const;

    std::string m_name;
    std::string m_port;
    uint32_t m_deviceNotSelectedTimeout = 0;
    uint32_t m_transmissionRetryTimeout = 0;
    uint32_t m_attributes = 0;
    HDC m_dc = nullptr;
    std::vector<CPrintJob*> m_jobs;   // one reference each
};
