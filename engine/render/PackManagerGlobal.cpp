// The global pack manager's slot.
#include <atomic>

#include "engine/render/IKVPack.h"

namespace {
std::atomic<IKVPackManager*> g_packManager{nullptr};
}

IKVPackManager* GetGlobalPackManager() { return g_packManager.load(); }

void SetGlobalPackManager(IKVPackManager* manager)
{
    // The exchange hands the old pointer to one caller only, so two racing setters cannot both
    // release it.
    IKVPackManager* before = g_packManager.exchange(manager);
    if (before && before != manager) before->Release();
}
