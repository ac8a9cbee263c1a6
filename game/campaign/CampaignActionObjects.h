// What the world keeps for the campaign actions: the ad list, the hired and working activists,
// the structure definitions, the map-object types and the colouring's cached ranges.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/campaign/classWorld.h"

class SBLinkedList;

struct CampaignActionObjects {
    SBLinkedList* adHead = nullptr;                     // classAd nodes, placement order, owned
    std::vector<CPoliticalActivist*> hired;             // owned
    std::vector<CPoliticalActivist*> working;           // references into `hired`
    std::vector<CHeadquarters*> structures;             // one reference each
    std::array<classWorld::MapObjectType, classWorld::kMapObjectTypes> objectTypes{};
    bool objectTypesSet = false;
    bool rangesKnown = false;                           // wealth and electoral-vote ranges
    uint32_t wealthMin = 0, wealthMax = 0, votesMin = 0, votesMax = 0;
    bool battlegroundTipShown = false;
    bool strongLeadTipShown = false;
    bool cheatUsed = false;

    ~CampaignActionObjects();
    void ClearAds();
    void ClearActivists();
};
