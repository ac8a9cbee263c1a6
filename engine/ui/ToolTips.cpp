// The tool-tip services the general windows reach.
#include "engine/ui/ToolTips.h"

#include <atomic>

#include "engine/ui/ToolTipSwitch.h"

namespace {
std::atomic<const StringTableManager*> g_tables{nullptr};
std::atomic<IToolTipPresenter*> g_presenter{nullptr};
}   // namespace

void SetToolTipTables(const StringTableManager* tables) { g_tables = tables; }
const StringTableManager* GetToolTipTables() { return g_tables; }
void SetToolTipPresenter(IToolTipPresenter* presenter) { g_presenter = presenter; }
IToolTipPresenter* GetToolTipPresenter() { return g_presenter; }
// One switch with the controls' own.
void SetToolTipsEnabled(int32_t on) { EnableToolTips = on; }
int32_t AreToolTipsEnabled() { return EnableToolTips; }
