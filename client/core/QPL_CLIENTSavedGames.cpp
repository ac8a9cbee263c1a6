// Saved games on the service: the paged list, loading one into the current game, fetching,
// deleting and saving one, and the start of a save's upload.
#include "client/core/QPL_CLIENT.h"

#include "client/core/SavedGameDataRecord.h"

void DeleteSavedGameList(std::vector<SavedGameDataRecord>* list) { delete list; }

std::vector<SavedGameDataRecord>& QPL_CLIENT::SavedGames()
{
    if (!m_savedGames)
        m_savedGames.reset(new std::vector<SavedGameDataRecord>());
    return *m_savedGames;
}
