// Binding of the optional overlay module: finding it, and its functions by name.
#include "client/multiplayer/OverlayModule.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "client/api/OverlayBinding.h"
#include "engine/foundation/DebugLog.h"

namespace {

// Finds the optional overlay module, looks up its functions by name and publishes their addresses
// as one table for the whole process. BindAtLoad makes the first attempt when the library loads,
// and later calls to BindOverlayFunctions try again only while no module is bound. Readers take
// the current table through GetOverlayFunctions and must test an entry for null before calling it.
// The order of these names, of the Bind calls and of the fields of OverlayFunctions must agree,
// since an index links them.
const char* const kNames[kOverlayFunctionCount] = {
    "QPLCreateReactorWindow", "QPLOverlaySetListData", "QPLOverlayAddCallBack", "QPLOverlayCreateWindow",
    "QPLOverlayCreateListWindow", "QPLOverlayGetDimensions", "QPLOverlayMoveWindow", "QPLOverlaySizeWindow",
    "QPLOverlayShowWindow", "QPLOverlaySetText", "QPLOverlayDestroyWindow", "QPLOverlayShowLoginDialog",
    "QPLOverlayShowLoginDialogNonBlocking", "QPLOverlayLoginResult", "QPLCreateChildWindow", "QPLSetProperty",
    "QPLGetProperty", "QPLCreateXMLWindow", "QPLShowAchievement", "QPLOverlayShowUpdateDialog",
    "QPLOverlayShowUpdateDialogNonBlocking", "QPLOverlayUpdateResult", "QPLOverlayTextBox", "QPLOverlayMessageBox",
    "QPLOverlayShowModsUI", "QPLOverlayRegisterNotifications", "QPLToggleAchievementsWindow",
    "QPLShowCharactersWindow"};

// Its address, not its contents, marks the unbound state, and its null entries let readers use it
// like any other table.
const OverlayFunctions kNoModule{};
// Published once a module is bound and never changed afterwards, so that readers on any thread
// (the module's own among them) need no lock.
std::atomic<const OverlayFunctions*> g_table{&kNoModule};
// Held through a whole binding, so two threads cannot both load the module and publish a table.
std::mutex g_bindLock;

// The folder of the file this code was loaded from, with its trailing '/'; empty when unknown.
std::string OwnFolder()
{
    // Asks the loader which file holds this very function, be it the shared library or a program
    // linked statically.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&BindOverlayFunctions), &info) || !info.dli_fname)
        return std::string();
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    // "/opt/game/libnorvask.so" gives "/opt/game/". A name without a slash gives the empty text,
    // and FindModule then skips the folder step.
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void* FindModule()
{
    // RTLD_NOLOAD only finds a module already in the process and loads nothing, so a copy the
    // program brought is preferred to a second one.
    if (void* held = dlopen(kOverlayModuleFile, RTLD_NOW | RTLD_NOLOAD))
        return held;
    const std::string folder = OwnFolder();
    if (!folder.empty()) {
        // A path with a slash makes dlopen take exactly that file. RTLD_NOW makes unresolved
        // symbols fail here, so the search goes on, rather than at a later call.
        if (void* beside = dlopen((folder + kOverlayModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL))
            return beside;
    }
    return dlopen(kOverlayModuleFile, RTLD_NOW | RTLD_LOCAL);
}

template <class Fn>
void Bind(void* module, int index, Fn& entry)
{
    // dlsym gives null for a name the module lacks, so one missing function does not stop the
    // others from being bound.
    entry = reinterpret_cast<Fn>(dlsym(module, kNames[index]));
}

// The module is bound when the library is loaded, so that exports called before any
// initialisation reach it too.
[[gnu::constructor]] void BindAtLoad()
{
    BindOverlayFunctions();
}

} // namespace

bool BindOverlayFunctions()
{
    std::lock_guard<std::mutex> hold(g_bindLock);
    if (g_table.load(std::memory_order_acquire) != &kNoModule)
        return true;
    void* module = FindModule();
    // The table stays unbound, so a later call searches again.
    if (!module)
        return false;
    auto* table = new OverlayFunctions();   // lives as long as the module: for the process
    int i = 0;
    // The index runs from 0 to 27 in step with kNames: SetText, for example, is bound at 9, where
    // the name is "QPLOverlaySetText".
    Bind(module, i++, table->CreateReactorWindow);
    Bind(module, i++, table->SetListData);
    Bind(module, i++, table->AddCallBack);
    Bind(module, i++, table->CreateWindow);
    Bind(module, i++, table->CreateListWindow);
    Bind(module, i++, table->GetDimensions);
    Bind(module, i++, table->MoveWindow);
    Bind(module, i++, table->SizeWindow);
    Bind(module, i++, table->ShowWindow);
    Bind(module, i++, table->SetText);
    Bind(module, i++, table->DestroyWindow);
    Bind(module, i++, table->ShowLoginDialog);
    Bind(module, i++, table->ShowLoginDialogNonBlocking);
    Bind(module, i++, table->LoginResult);
    Bind(module, i++, table->CreateChildWindow);
    Bind(module, i++, table->SetProperty);
    Bind(module, i++, table->GetProperty);
    Bind(module, i++, table->CreateXMLWindow);
    Bind(module, i++, table->ShowAchievement);
    Bind(module, i++, table->ShowUpdateDialog);
    Bind(module, i++, table->ShowUpdateDialogNonBlocking);
    Bind(module, i++, table->UpdateResult);
    Bind(module, i++, table->TextBox);
    Bind(module, i++, table->MessageBox);
    Bind(module, i++, table->ShowModsUI);
    Bind(module, i++, table->RegisterNotifications);
    Bind(module, i++, table->ToggleAchievementsWindow);
    Bind(module, i++, table->ShowCharactersWindow);
    // Catches a field added without raising the count, but not two fields in the wrong order.
    // FindOverlayFunction also relies on it to read the table as an array.
    static_assert(sizeof(OverlayFunctions) == kOverlayFunctionCount * sizeof(void*));
    // The release store comes after the last entry is filled, so a reader that loads the pointer
    // with acquire sees the complete table.
    g_table.store(table, std::memory_order_release);
    TimeStampedDebugMessage("QPL: overlay module bound");
    return true;
}

const OverlayFunctions& GetOverlayFunctions()
{
    // The reference stays valid for the process, but one taken before binding keeps showing null
    // entries, so fetch it again.
    return *g_table.load(std::memory_order_acquire);
}

const char* OverlayFunctionName(int index)
{
    return index >= 0 && index < kOverlayFunctionCount ? kNames[index] : nullptr;
}

bool BindOverlayModule()
{
    return BindOverlayFunctions();
}

void* FindOverlayFunction(const char* name)
{
    if (!name)
        return nullptr;
    const OverlayFunctions& table = GetOverlayFunctions();
    // Views the struct as 28 consecutive pointers, so that position i matches kNames[i].
    void* const* entries = reinterpret_cast<void* const*>(&table);
    for (int i = 0; i < kOverlayFunctionCount; ++i) {
        if (std::string(name) == kNames[i])
            return entries[i];
    }
    // Null therefore means either an unknown name or, from the loop, a function that is not bound.
    return nullptr;
}
