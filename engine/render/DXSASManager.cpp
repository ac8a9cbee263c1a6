// The DXSAS object lists: collection, device handlers and the leak report.
#include "engine/render/DXSASManager.h"

#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/RecursiveLock.h"
#include "engine/render/DXSASLists.h"
#include "engine/scene/DXSASObjects.h"

namespace dxsas {

// Keeps one process-wide set of lists of effect-script objects and runs the passes over them:
// collection, device reset, the leak report and a count. Each list carries its own lock, held only
// while its vector is read or changed, so calls into the objects, apart from the count check in
// collection, happen after it is released. Collection drops entries one by one, while the leak
// report empties whole lists and gives up their references.
Lists& GetLists()
{
    static Lists lists;
    return lists;
}

} // namespace dxsas

using dxsas::GetLists;

namespace {

// Takes every entry that only its list holds out of the list, from the last to the first, and
// releases them outside the lock.
template <class T>
void Collect(dxsas::List<T>& list)
{
    std::vector<T*> unheld;
    {
        RecursiveLockGuard guard(&list.lock);
        // Walking backwards keeps the index valid: erasing entry 1 of 3 moves entry 2 down to 1,
        // which has already been checked.
        for (size_t i = list.objects.size(); i-- > 0;) {
            if (list.objects[i]->GetRefCount() == 1) {
                unheld.push_back(list.objects[i]);
                list.objects.erase(list.objects.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    // The final Release can run a destructor, so it waits until the list's lock is free.
    for (T* object : unheld) object->Release();
}

// Swapping empties the list under the lock; report then receives the list's reference to each
// object and must release it.
template <class T, class Report>
void ReleaseAll(dxsas::List<T>& list, Report report)
{
    std::vector<T*> objects;
    {
        RecursiveLockGuard guard(&list.lock);
        objects.swap(list.objects);
    }
    for (T* object : objects) report(object);
}

// The copy adds no references, so its pointers are good only while the list keeps its own.
template <class T>
std::vector<T*> Snapshot(dxsas::List<T>& list)
{
    RecursiveLockGuard guard(&list.lock);
    return list.objects;
}

} // namespace

// An object still held by another listed object has a count above 1, so if its holder's list comes
// later here, it stays until the next call.
void CDXSASCollectGarbage()
{
    dxsas::Lists& l = GetLists();
    Collect(l.paramInfos);
    Collect(l.textures);
    Collect(l.scripts);
    Collect(l.commands);
    Collect(l.effects);
    Collect(l.renderTargetSets);
    Collect(l.instructionPointers);
    Collect(l.interpreters);
    Collect(l.engines);
}

void CDXSASOnDeviceLost()
{
    // Engines and textures need nothing while the device is lost; their owners drop what the
    // device held.
    (void)Snapshot(GetLists().engines);
    (void)Snapshot(GetLists().textures);
}

void CDXSASOnDeviceReset()
{
    // The lists keep their references while the objects are called.
    for (IDXSASEngineHooks* engine : Snapshot(GetLists().engines)) engine->UpdateScreenSize();
    for (IDXSASTextureHooks* texture : Snapshot(GetLists().textures)) texture->Apply();
}

void CDXSASReportLeaks()
{
    dxsas::Lists& l = GetLists();
    for (IDXSASEngineHooks* engine : Snapshot(l.engines)) engine->Clear(false);
    auto simple = [](const char* format) {
        return [format](CCoreRefCount* object) {
            // Release returns the references left: an object at 3 logs 2, one at 1 is freed
            // silently.
            if (const LONG left = object->Release()) EchoDebugMessage(format, static_cast<long>(left));
        };
    };
    ReleaseAll(l.interpreters, simple("CDXSASManager ERROR: DXSAS Script Interpreter leaked. %ld Refs"));
    ReleaseAll(l.effects, simple("CDXSASManager ERROR: DXSAS Effect leaked. %ld Refs"));
    ReleaseAll(l.renderTargetSets, simple("CDXSASManager ERROR: DXSAS Render Target Set leaked. %ld Refs"));
    ReleaseAll(l.instructionPointers, simple("CDXSASManager ERROR: DXSAS Script Instruction Pointer leaked. %ld Refs"));
    ReleaseAll(l.paramInfos,
               simple("CDXSASManager ERROR: DXSAS Param Info leaked. %ld Refs (More info available in DEBUG mode)"));
    ReleaseAll(l.textures,
               simple("CDXSASManager ERROR: DXSAS Texture leaked. %ld Refs (More info available in DEBUG mode)"));
    ReleaseAll(l.scripts, simple("CDXSASManager ERROR: DXSAS Script leaked. %ld Refs"));
    ReleaseAll(l.commands, [](CDXSASScriptCommand* command) {
        // The type is read first, because Release may destroy the command.
        const long type = command->GetType();
        if (const LONG left = command->Release())
            EchoDebugMessage("CDXSASManager ERROR: DXSAS Script Command (Type %ld) leaked. %ld Refs", type,
                             static_cast<long>(left));
    });
    ReleaseAll(l.engines, simple("CDXSASManager ERROR: DXSAS Engine leaked. %ld Refs"));
}

size_t GetDXSASObjectCount()
{
    dxsas::Lists& l = GetLists();
    // The lists are locked one after another, so the sum is no single-moment total if other
    // threads are adding objects.
    return Snapshot(l.engines).size() + Snapshot(l.paramInfos).size() + Snapshot(l.textures).size() +
           Snapshot(l.renderTargetSets).size() + Snapshot(l.effects).size() + Snapshot(l.instructionPointers).size() +
           Snapshot(l.interpreters).size() + Snapshot(l.commands).size() + Snapshot(l.scripts).size();
}
