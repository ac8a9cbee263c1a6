// A print job: its pages printed as one spooler document.
#include "game/screens/CPrintJob.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrinter.h"
#include "game/screens/PrintSpooler.h"

// Prints a list of pages as one spooler document. The job holds one reference to its printer and
// one to each page; Process opens the document on the printer's device context, has the pages
// print themselves in list order, then closes it.
CPrintJob::CPrintJob(CPrinter* printer, const char* name) : m_name(name ? name : ""), m_printer(printer)
{
    if (m_printer) m_printer->AddRef();
}

CPrintJob::~CPrintJob()
{
    std::vector<CPrintJobPage*> pages;
    pages.swap(m_pages);
    for (CPrintJobPage* page : pages) {
        const LONG refs = page->GetRefCount();
        // The list accounts for one reference, so a higher count means a caller still holds the
        // page. Only the list's share is released, and that page lives on.
        if (refs > 1) DebugMessage("WARNING: Print Job Page Leaked. %d Refs", int(refs));
        page->Release();
    }
    if (m_printer) m_printer->Release();
}

CPrintJobPage* CPrintJob::AddPage()
{
    auto* page = new (std::nothrow) CPrintJobPage(m_printer);
    if (!page) return nullptr;
    page->AddRef();   // the list's
    m_pages.push_back(page);
    page->AddRef();   // the caller's
    return page;
}

HRESULT CPrintJob::Process()
{
    if (!m_printer) {
        DebugMessage("CPrintJob::Process failed because printer owner was NULL");
        return E_FAIL;
    }
    HDC dc = m_printer->GetDC();
    if (!dc) {
        DebugMessage("CPrintJob::Process failed because printer owner device context was NULL");
        return E_FAIL;
    }
    DOCINFOA info{};
    info.cbSize = sizeof(DOCINFOA);
    info.lpszDocName = m_name.c_str();
    if (PrintSpooler().startDoc(dc, &info) <= 0) {
        DebugMessage("CPrintJob::Process failed to start the document.  Print Job Name: %s", m_name.c_str());
        return E_FAIL;
    }
    // Copies are collated: two pages with three copies print as 1, 2, 1, 2, 1, 2. A count of zero
    // or less gives a document without pages.
    for (int32_t copy = 0; copy < m_copies; ++copy)
        for (CPrintJobPage* page : m_pages) page->Process();
    if (PrintSpooler().endDoc(dc) <= 0) {
        DebugMessage("CPrintJob::Process failed to end the document.  Print Job Name: %s", m_name.c_str());
        return E_FAIL;
    }
    return S_OK;
}
