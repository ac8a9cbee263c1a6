// Where the achievement manager's online lists go: the online service's record of the numbers the
// user has earned, and the posting of new ones. The program installs the service with its online
// parts; without one (programs and tests without online play) nothing is earned or posted.
#pragma once

#include <cstdint>
#include <vector>

class IAchievementService {
public:
    virtual ~IAchievementService() = default;
    // Logs in and fetches the earned numbers into out; false when there is no service to ask or
    // the fetch fails (out is then left as it was).
    virtual bool FetchEarned(std::vector<uint32_t>& out) = 0;
    // Posts the numbers; the result is not reported (a failed post is not retried).
    virtual void Post(const std::vector<uint32_t>& numbers) = 0;
};

// The service in use (null: none). Main thread only.
void SetAchievementService(IAchievementService* service);
IAchievementService* GetAchievementService();
