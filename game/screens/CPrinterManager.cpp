// The printer list from the spooler's level-5 records, and the default printer.
#include "game/screens/CPrinterManager.h"

#include <memory>
#include <new>
#include <strings.h>

#include "engine/foundation/DebugLog.h"
#include "game/screens/CPrinter.h"
#include "game/screens/PrintSpooler.h"
#include "platform/win32/Errors.h"

namespace {
constexpr DWORD kFirstBufferBytes = 1280;
// Longer default-printer names than this are not names the spooler gives.
constexpr DWORD kMaxDefaultNameChars = 64 * 1024;

const char* Text(const char* text) { return text ? text : ""; }
} // namespace

CPrinterManager::~CPrinterManager() { ReleasePrinters(); }

void CPrinterManager::ReleaseDefaultPrinter()
{
    if (m_default) m_default->Release();
    m_default = nullptr;
}

void CPrinterManager::ReleasePrinters()
{
    // The default printer has a second reference in m_default; it goes first, or the leak check
    // below would count 2 for that printer.
    ReleaseDefaultPrinter();
    std::vector<CPrinter*> printers;
    printers.swap(m_printers);
    for (CPrinter* printer : printers) {
        // Its jobs hold it: they go first, with its device context.
        printer->ReleaseJobs();
        // The context is deleted here even if someone else still holds the printer.
        printer->FinishPrinting();
        const LONG refs = printer->GetRefCount();
        if (refs > 1) DebugMessage("WARNING: Printer '%s' leaked.  %d Refs", printer->GetName().c_str(), int(refs));
        printer->Release();
    }
}

CPrinter* CPrinterManager::GetDefaultPrinter()
{
    // The caller gets its own reference to release; without a default the result is null.
    if (m_default) m_default->AddRef();
    return m_default;
}

HRESULT CPrinterManager::FindPrinters()
{
    // A second search replaces the first one's list instead of adding to it.
    ReleasePrinters();
    const PrintSpoolerCalls& spooler = PrintSpooler();
    char emptyName[1] = {0};
    DWORD needed = 0, count = 0, size = kFirstBufferBytes;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
    if (!buffer) {
        DebugMessage("CPrinterManager::FindPrinters failed to allocate printer array.");
        return E_OUTOFMEMORY;
    }
    if (!spooler.enumPrinters(PRINTER_ENUM_NAME, emptyName, 5, buffer.get(), size, &needed, &count)) {
        // Only a too small buffer earns the one retry: with needed at 2000 against 1280 a
        // 2000-byte buffer is tried, while any other error, or a needed size not above 1280, ends
        // in E_FAIL.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) {
            DebugMessage("CPrinterManager::FindPrinters failed to enumerate the available printers.");
            return E_FAIL;
        }
        size = needed;
        buffer.reset(new (std::nothrow) BYTE[size]);
        if (!buffer) {
            DebugMessage("CPrinterManager::FindPrinters failed to allocate adjusted printer array.");
            return E_OUTOFMEMORY;
        }
        if (!spooler.enumPrinters(PRINTER_ENUM_NAME, emptyName, 5, buffer.get(), size, &needed, &count)) {
            DebugMessage("CPrinterManager::FindPrinters failed to enumerate the available printers with adjusted "
                         "array.");
            return E_FAIL;
        }
    }
    // Never more records than the buffer holds.
    if (uint64_t(count) * sizeof(PRINTER_INFO_5A) > size) count = DWORD(size / sizeof(PRINTER_INFO_5A));

    std::string defaultName;
    DWORD chars = 0;
    // The null buffer makes this call fail on purpose and report the length, terminator included.
    // If it ends any other way, or the length is out of range, defaultName stays empty and only
    // the attribute bit picks the default.
    if (!spooler.getDefaultPrinter(nullptr, &chars) && GetLastError() == ERROR_INSUFFICIENT_BUFFER && chars > 0 &&
        chars <= kMaxDefaultNameChars) {
        std::unique_ptr<char[]> name(new (std::nothrow) char[chars]);
        if (!name) {
            DebugMessage("CPrinterManager::FindPrinter failed to allocate default printer name.");
            return E_FAIL;
        }
        DWORD got = chars;
        if (spooler.getDefaultPrinter(name.get(), &got)) {
            // The last character is forced to zero, so the copy into defaultName cannot run past
            // the buffer.
            name[chars - 1] = 0;
            defaultName = name.get();
        }
    }

    const auto* records = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.get());
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_5A& record = records[i];
        auto* printer = new (std::nothrow) CPrinter;
        if (!printer) {
            DebugMessage("CPrinterManager::FindPrinters failed to allocate new printer structure.");
            return E_OUTOFMEMORY;
        }
        // The record's strings belong to the spooler's data, and SetInfo copies them, so the
        // printer does not depend on buffer after it is freed at return.
        printer->SetInfo(Text(record.pPrinterName), Text(record.pPortName), record.Attributes,
                         record.DeviceNotSelectedTimeout, record.TransmissionRetryTimeout);
        printer->AddRef();
        m_printers.push_back(printer);
        const bool isDefault = (record.Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0 ||
                               (!defaultName.empty() && strcasecmp(printer->GetName().c_str(), defaultName.c_str()) == 0);
        if (!isDefault) continue;
        // The last match wins: if record 0 carries the bit and record 2 matches the name, record 0
        // loses its bit and extra reference, and record 2 becomes the default.
        if (m_default) {
            m_default->SetDefault(false);
            m_default->Release();
        }
        printer->SetDefault(true);
        printer->AddRef();
        m_default = printer;
    }
    return S_OK;
}
