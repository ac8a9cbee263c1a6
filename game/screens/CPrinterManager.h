// The printers the spooler knows and the default one among them.
#pragma once

#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CPrinter;

class CPrinterManager : public CCoreRefCount {
public:
    CPrinterManager() = default;
    ~CPrinterManager() override;   // ReleasePrinters

    // Lists the spooler's printers in its order, the default one being the last that has the
    // default bit or the default printer's name in any letter case. 0, E_OUTOFMEMORY or E_FAIL.
    HRESULT FindPrinters();
    // The default printer with a reference for the caller; null when there is none.
    CPrinter* GetDefaultPrinter();
    // Empties the list: each printer's jobs and device context go with it; a printer still held
    // elsewhere is reported.
    void ReleasePrinters();

    size_t GetPrinterCount() const { return m_printers.size(); }
    CPrinter* GetPrinter(size_t index) const { return index < m_printers.size() ? m_printers[index] : nullptr; }

    CPrinterManager(const CPrinterManager&) = delete;
    CPrinterManager& operator=(const CPrinterManager&) = delete;

private:
    void ReleaseDefaultPrinter();

    std::vector<CPrinter*> m_printers;   // one reference each
    CPrinter* m_default = nullptr;       // one reference
};
