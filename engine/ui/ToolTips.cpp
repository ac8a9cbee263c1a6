// The tool-tip services the general windows reach.
#include "engine/ui/ToolTips.h"

#include <atomic>

namespace {
std::atomic<const StringTableManager*> g_tables{nullptr};
std::atomic<IToolTipPresenter*> g_presenter{nullptr};
std::atomic<int32_t> g_enabled{1};
}   // namespace

void SetToolTipTables(const StringTableManager* tables) { g_tables = tables; }
const StringTableManager* GetToolTipTables() { return g_tables; }
void SetToolTipPresenter(IToolTipPresenter* presenter) { g_presenter = presenter; }
IToolTipPresenter* GetToolTipPresenter() { return g_presenter; }
void SetToolTipsEnabled(int32_t on) { g_enabled = on; }
int32_t AreToolTipsEnabled() { return g_enabled; }
