// The campaign's news archive: every news item in the order it arrived, owned here, listed by week
// and kept inside the saved game. The news window holds the one archive of the running game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CNewsItem;
class SaveReader;
class SaveWriter;

class CNewsArchive {
public:
    using Items = std::vector<std::unique_ptr<CNewsItem>>;
    // More items than a campaign of any length writes; a larger count is a damaged file.
    static constexpr uint32_t kMaxItems = 1u << 20;

    CNewsArchive();
    ~CNewsArchive();
    CNewsArchive(const CNewsArchive&) = delete;
    CNewsArchive& operator=(const CNewsArchive&) = delete;

    // Takes the item (null: nothing).
    void Add(CNewsItem* item);
    void Clear();
    size_t GetCount() const { return m_items.size(); }
    const CNewsItem* GetItem(size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }
    // The items of a week in arrival order; week -1: every item.
    std::vector<const CNewsItem*> GetWeek(int32_t week) const;

    // The count, then each item's kind and record.
    void Save(SaveWriter& out) const;
    // Reads a saved archive without touching this one: null, with the reader failed, when a count,
    // a kind or a record does not fit the bytes left.
    static std::shared_ptr<Items> Read(SaveReader& in);
    // Replaces the archive by what Read returned (null: emptied).
    void Restore(Items&& items);

    // Keeps this archive in every saved game from now on: writes it, and a loaded game's archive
    // replaces it; removed again on destruction while it is still this archive's.
    void InstallSaveHandler();
    void RemoveSaveHandler();
    // Called before the items are emptied or replaced (a loaded game), while they still exist:
    // whoever shows them lets go of them.
    void SetReplacingObserver(std::function<void()> observer) { m_replacing = std::move(observer); }

private:
    Items m_items;
    bool m_installed = false;
    std::function<void()> m_replacing;
};
