// Reading the service's application-information reply: its code, the registry key texts and the
// announced versions, and filing those versions into the settings' version slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QPLClientSettings;

struct ApplicationInfoReply {
    struct Version {
        std::u16string major, minor, revision;   // as received ("0" when absent)
        int32_t serverType = 0;
        int32_t productionType = 0;
    };
    bool parsed = false;          // the reply is XML
    bool hasCode = false;         // it has a ResponseCode
    int32_t code = -1;
    bool hasApplicationData = false;   // both the response root and ApplicationData were found
    std::u16string networkRegistryKey;
    std::u16string registryKey;
    std::vector<Version> versions;     // every Ver below the first Versions, in document order
};

ApplicationInfoReply ReadApplicationInfoReply(const std::u16string& reply);

// Files each version with both types below 2 into its slot [server][production] (a later one
// for a slot wins; others are dropped). Answers how many were filed.
size_t FileAnnouncedVersions(QPLClientSettings& settings, const std::vector<ApplicationInfoReply::Version>& versions);
