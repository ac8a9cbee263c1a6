// A printer: its device context, its information in the debug log and the printing of its jobs.
#include "game/screens/CPrinter.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/IRenderer.h"
#include "game/screens/CPrintJob.h"
#include "game/screens/PrintDeviceWork.h"
#include "game/screens/PrintSpooler.h"

namespace {

// The renderer's dialog-box mode, switched on the device thread.
HRESULT SetDialogBoxMode(bool on)
{
    // The switch runs through RunPrintDeviceWork; without a draw manager or renderer the lambda
    // yields E_FAIL, and the reference from GetRenderer is given back before it ends.
    return RunPrintDeviceWork("Print dialog-box mode", [on]() -> HRESULT {
        CDrawManager* manager = GetDrawManager();
        IRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
        if (!renderer) return E_FAIL;
        const HRESULT hr = renderer->SetDialogBoxMode(on);
        renderer->Release();
        return hr;
    });
}

} // namespace

CPrinter::~CPrinter()
{
    // The jobs are dropped while the context still exists, then the context is deleted; both calls
    // do nothing when their work is already done.
    ReleaseJobs();
    FinishPrinting();
}

void CPrinter::SetInfo(const char* name, const char* port, uint32_t attributes, uint32_t deviceNotSelectedTimeout,
                       uint32_t transmissionRetryTimeout)
{
    m_name = name ? name : "";
    m_port = port ? port : "";
    m_attributes = attributes;
    m_deviceNotSelectedTimeout = deviceNotSelectedTimeout;
    m_transmissionRetryTimeout = transmissionRetryTimeout;
}

void CPrinter::SetDefault(bool on)
{
    if (on) m_attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    else m_attributes &= ~uint32_t(PRINTER_ATTRIBUTE_DEFAULT);
}

int32_t CPrinter::Caps(int index) const
{
    return m_dc ? PrintSpooler().getDeviceCaps(m_dc, index) : 0;
}

HRESULT CPrinter::PrepareToPrint()
{
    // A second call keeps the open context, so FinishPrinting must run first to get a fresh one.
    if (m_dc) return S_OK;
    m_dc = PrintSpooler().createDC("WINSPOOL", m_name.c_str(), m_port.c_str(), nullptr);
    if (!m_dc) {
        DebugMessage("CPrinter::PrepareToPrint failed to create the DC for printer: %s on port: %s", m_name.c_str(),
                     m_port.c_str());
        return E_FAIL;
    }
    if (!(Caps(RASTERCAPS) & RC_STRETCHDIB)) {
        PrintSpooler().deleteDC(m_dc);
        // Without this reset the next PrepareToPrint would find a non-null handle and report
        // success on a deleted context.
        m_dc = nullptr;
        DebugMessage("CPrinter::PrepareToPrint failed because the printer ( %s ) does not support StretchDIBits",
                     m_name.c_str());
        return E_FAIL;
    }
    return S_OK;
}

void CPrinter::LogInfo()
{
    DebugMessage("Printer Name: %s", m_name.c_str());
    DebugMessage("Printer Port: %s", m_port.c_str());
    DebugMessage("DPI: %d x %d", GetDpiX(), GetDpiY());
    DebugMessage("Printable Area: %d x %d", GetPrintableWidth(), GetPrintableHeight());
    DebugMessage("Physical Offsets: %d, %d", GetPhysicalOffsetX(), GetPhysicalOffsetY());
    DebugMessage(IsDefault() ? "Default Printer: Yes" : "Default Printer: No");
    // Local is tested first: a printer with both bits is logged as local, and one with neither
    // gets no connection line.
    if (HasAttribute(PRINTER_ATTRIBUTE_LOCAL)) DebugMessage("Connection: Local Printer");
    else if (HasAttribute(PRINTER_ATTRIBUTE_NETWORK)) DebugMessage("Connection: Network Printer");
    DebugMessage(HasAttribute(PRINTER_ATTRIBUTE_FAX) ? "Fax Machine: Yes" : "Fax Machine: No");
}

CPrintJob* CPrinter::CreatePrintJob(const char* name)
{
    auto* job = new (std::nothrow) CPrintJob(this, name);
    if (!job) return nullptr;
    // The count goes from 0 to 2: ReleaseJobs gives back the list's reference, and the caller must
    // release the other before then or the job is logged as leaked.
    job->AddRef();   // the list's
    m_jobs.push_back(job);
    job->AddRef();   // the caller's
    return job;
}

HRESULT CPrinter::ProcessPrintJobs()
{
    if (!m_dc) {
        DebugMessage("CPrinter::ProcessPrintJobs failed because there is no printer device context.  If your default "
                     "printer requires dialog boxes, please make sure PrepareToPrint is called before using "
                     "ProcessPrintJobs.");
        return E_FAIL;
    }
    // A printer driver may show dialogs of its own over a full-screen game.
    if (FAILED(SetDialogBoxMode(true)))
        DebugMessage("ProcessPrintJobs FAILED to set dialog box mode.  If your default printer requires dialog boxes, "
                     "please try disabling multisampling.");
    // The loop walks a copy, so a change to m_jobs during Process cannot invalidate its iterators;
    // S_OK below means the jobs were run, not that each one printed.
    for (CPrintJob* job : std::vector<CPrintJob*>(m_jobs)) job->Process();
    ReleaseJobs();
    if (FAILED(SetDialogBoxMode(false)))
        DebugMessage("ProcessPrintJobs FAILED to set dialog box mode.  Please try disabling multisampling.");
    return S_OK;
}

void CPrinter::ReleaseJobs()
{
    std::vector<CPrintJob*> jobs;
    // Swapping empties m_jobs before the first Release, so anything that reaches the printer from
    // a job's destructor sees no half-released list.
    jobs.swap(m_jobs);
    for (CPrintJob* job : jobs) {
        // The count is read while the list's own reference is still held: 1 is normal, and 2 means
        // someone else still holds the job.
        const LONG refs = job->GetRefCount();
        if (refs > 1) DebugMessage("WARNING: Print Job '%s' Leaked.  %d Refs", job->GetName().c_str(), int(refs));
        job->Release();
    }
}

HRESULT CPrinter::FinishPrinting()
{
    if (!m_dc) return S_OK;
    const BOOL deleted = PrintSpooler().deleteDC(m_dc);
    // The handle is cleared even when the deletion fails, so it is not deleted a second time and
    // PrepareToPrint can open a new one.
    m_dc = nullptr;
    if (!deleted) {
        DebugMessage("FinishPrinting FAILED to delete DC");
        return E_FAIL;
    }
    return S_OK;
}
