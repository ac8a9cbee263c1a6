// One document for a printer: its name (the spooler's document name), its pages and copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CPrinter;
class CPrintJobPage;

class CPrintJob : public CCoreRefCount {
public:
    // Keeps a reference to the printer (null allowed: the job then cannot be printed).
    CPrintJob(CPrinter* printer, const char* name);
    ~CPrintJob() override;   // releases the pages (leaked ones reported) and the printer

    const std::string& GetName() const { return m_name; }
    CPrinter* GetPrinter() const { return m_printer; }   // no reference added
    void SetCopies(int32_t copies) { m_copies = copies; }
    int32_t GetCopies() const { return m_copies; }
    // A new page owned by the job, with a reference for the caller; null when out of memory.
    CPrintJobPage* AddPage();
    size_t GetPageCount() const { return m_pages.size(); }
    CPrintJobPage* GetPage(size_t index) const { return index < m_pages.size() ? m_pages[index] : nullptr; }
    // One document: every page, copies times over; a failed page does not stop the others.
    // 0, or E_FAIL when the document cannot be started or ended.
    HRESULT Process();

    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

private:
    std::string m_name;
    std::vector<CPrintJobPage*> m_pages;   // one reference each
    CPrinter* m_printer = nullptr;         // one reference
    int32_t m_copies = 1;
};
