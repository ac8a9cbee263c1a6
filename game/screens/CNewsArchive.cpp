// The campaign's news archive and its record in the saved game.
#include "game/screens/CNewsArchive.h"

#include <istream>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/SaveGameStream.h"

namespace {
// A kind and the smallest record of an item: the kind number alone.
constexpr size_t kMinItemBytes = 4;

// The archive whose handler is installed (null: none).
CNewsArchive* g_saved = nullptr;
} // namespace

CNewsArchive::CNewsArchive() = default;
// The saved-game handler reaches the archive through g_saved, so it has to go before the items do.
CNewsArchive::~CNewsArchive() { RemoveSaveHandler(); }

void CNewsArchive::Add(CNewsItem* item)
{
    if (item) m_items.emplace_back(item);
}

void CNewsArchive::Clear()
{
    if (m_replacing) m_replacing();
    m_items.clear();
}

std::vector<const CNewsItem*> CNewsArchive::GetWeek(int32_t week) const
{
    std::vector<const CNewsItem*> out;
    for (const auto& item : m_items)
        if (week == -1 || item->GetWeek() == week) out.push_back(item.get());
    return out;
}

void CNewsArchive::Save(SaveWriter& out) const
{
    out.U32(static_cast<uint32_t>(m_items.size()));
    std::ostream& stream = out.Stream();
    for (const auto& item : m_items) SaveNewsItem(stream, *item);
}

std::shared_ptr<CNewsArchive::Items> CNewsArchive::Read(SaveReader& in)
{
    auto items = std::make_shared<Items>();
    const uint32_t count = in.Count(kMaxItems, kMinItemBytes);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        // A kind the factory does not make has no known record length: nothing after it can be found.
        const size_t start = in.Position();
        // Reads the kind just to test it, then goes back to start, because LoadNewsItem has to
        // find the kind at the front of its stream.
        if (in.U32() > CNewsItem::kInstant || in.Failed() || !in.Seek(start)) {
            in.Fail();
            break;
        }
        // The record's length is not stored, so the loader gets the remaining bytes and its end
        // position tells how many it took: a record of 40 bytes at position 100 leaves tellg at 40
        // and Skip moves the reader to 140. A failed stream counts as -1 and ends the reading.
        MemoryStreamBuf buffer(in.Data() + in.Position(), in.Remaining());
        std::istream stream(&buffer);
        std::unique_ptr<CNewsItem> item(LoadNewsItem(stream));
        const std::streamoff used = stream ? static_cast<std::streamoff>(stream.tellg()) : -1;
        if (!item || used < 0 || !in.Skip(static_cast<size_t>(used))) {
            in.Fail();
            break;
        }
        items->push_back(std::move(item));
    }
    if (in.Failed()) return nullptr;
    return items;
}

void CNewsArchive::Restore(Items&& items)
{
    if (m_replacing) m_replacing();
    m_items = std::move(items);
}

// The handler's functions capture nothing and look up g_saved when called, so the archive
// installed last is the one saved and loaded. With none installed a count of zero is written,
// which reads back as an empty archive.
void CNewsArchive::InstallSaveHandler()
{
    g_saved = this;
    m_installed = true;
    SavedRecordHandler handler;
    handler.write = [](SaveWriter& out) {
        if (g_saved) g_saved->Save(out);
        else out.U32(0);
    };
    handler.read = [](SaveReader& in) -> std::shared_ptr<void> { return Read(in); };
    handler.apply = [](const std::shared_ptr<void>& data) {
        if (!g_saved) return;
        auto items = std::static_pointer_cast<Items>(data);
        // Moves the items out of the loaded data, so the data can be applied once.
        if (items) g_saved->Restore(std::move(*items));
        else g_saved->Clear();
    };
    SetSavedRecordHandler(SavedRecordOwner::NewsArchive, std::move(handler));
}

void CNewsArchive::RemoveSaveHandler()
{
    if (!m_installed) return;
    m_installed = false;
    // A later archive may have taken over the handler; its installation must survive the end of
    // this one.
    if (g_saved != this) return;
    g_saved = nullptr;
    SetSavedRecordHandler(SavedRecordOwner::NewsArchive, {});
}
