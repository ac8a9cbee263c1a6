// Saved-game records of the content objects (candidate definitions, questions, responses,
// special interests, forums, interview lines), of operatives and of the candidate creator's
// appearance objects, each with one writer and one reader walking the same sequence.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/campaign/SaveGameStream.h"

class CForum;
class CInterview;
class CQuestion;
class CResponse;
class CSpecialInterest;
class classCandidateFromFile;

// Limits of the counts a saved game may carry; a count above them marks the file damaged.
namespace savelimits {
constexpr uint32_t kStances = 4096;          // stance records of a candidate or player
constexpr uint32_t kTexts = 65536;           // entries of a text list
constexpr uint32_t kModifiers = 65536;       // named values, response modifiers
constexpr uint32_t kObjects = 65536;         // questions, responses, endorsements, forums
constexpr uint32_t kRegistryEntries = 65536; // entries of one candidate-manager registry
constexpr uint32_t kTextLength = 1u << 20;   // one text
}  // namespace savelimits

// Candidate attributes (the definition part of a candidate). side is the record's side byte:
// the side of a candidate in play, 0 for a definition.
void WriteCandidateAttributes(SaveWriter& out, const classCandidateFromFile& candidate, const std::string& mapName,
                              uint8_t side = 0);
// Fills the definition (its stance maps are replaced); false when the record is damaged.
bool ReadCandidateAttributes(SaveReader& in, classCandidateFromFile& candidate, const std::string& mapName,
                             uint8_t* side = nullptr);

void WriteQuestionRecord(SaveWriter& out, const CQuestion& question);
bool ReadQuestionRecord(SaveReader& in, CQuestion& question);
void WriteResponseRecord(SaveWriter& out, const CResponse& response);
bool ReadResponseRecord(SaveReader& in, CResponse& response);
void WriteSpecialInterestRecord(SaveWriter& out, const CSpecialInterest& interest);
bool ReadSpecialInterestRecord(SaveReader& in, CSpecialInterest& interest);
void WriteInterviewLines(SaveWriter& out, const CInterview& interview);
bool ReadInterviewLines(SaveReader& in, CInterview& interview);
// The forum's interview (when it has one) travels inside the record.
void WriteForumRecord(SaveWriter& out, const CForum& forum);
bool ReadForumRecord(SaveReader& in, CForum& forum);

// An operative: side, start state, current state, neighbour flag (four bytes).
struct SavedOperative {
    uint8_t side = 0, startState = 0, currentState = 0, neighbourFlag = 0;
};
void WriteOperativeRecord(SaveWriter& out, const SavedOperative& operative);
bool ReadOperativeRecord(SaveReader& in, SavedOperative& operative);

// ---- the candidate creator's appearance objects, as they travel in a saved game -------------
struct SavedMaterial {
    std::string name;
    int32_t kind = -1;          // 1 texture, 0 colour, -1 unset
    std::string texture;
    uint32_t colour = 0;
};
struct SavedMaterialPalette {
    std::string internalName;
    uint32_t value = 0;
    std::vector<std::string> materials;
};
struct SavedCandidateElement {
    std::array<std::string, 8> texts;   // InternalName, DisplayName, -, ModelFileName, AttachmentPoint, TextureFileName, -, -
    std::array<uint32_t, 2> values{};
    std::array<float, 18> floats{};
    uint32_t flags = 0;
};
struct SavedCandidateConfig {
    static constexpr uint32_t kBodyParts = 15;
    static constexpr uint32_t kMaterialSlots = 8;
    struct Part {
        std::string element;
        uint32_t flipped = 0;
        std::array<float, 9> shape{};   // Girth, Height, InOut, LeftRight, Pitch, Roll, Size, UpDown, Yaw
    };
    struct Slot {
        uint32_t kind = 0;              // 1 texture, 0 colour
        std::string texture;
        uint32_t colour = 0;
    };
    std::string name, internalName;
    uint32_t gender = 0, flag = 0;
    std::vector<Part> parts;
    std::vector<Slot> slots;
};
void WriteCandidateMaterialRecord(SaveWriter& out, const SavedMaterial& material);
bool ReadCandidateMaterialRecord(SaveReader& in, SavedMaterial& material);
void WriteMaterialPaletteRecord(SaveWriter& out, const SavedMaterialPalette& palette);
bool ReadMaterialPaletteRecord(SaveReader& in, SavedMaterialPalette& palette);
void WriteCandidateElementRecord(SaveWriter& out, const SavedCandidateElement& element);
bool ReadCandidateElementRecord(SaveReader& in, SavedCandidateElement& element);
void WriteCandidateConfigRecord(SaveWriter& out, const SavedCandidateConfig& config);
bool ReadCandidateConfigRecord(SaveReader& in, SavedCandidateConfig& config);
