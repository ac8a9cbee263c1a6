// The campaign's candidate stage: the speech, fund-raising and end-of-game screens show the
// campaign's candidates on it. The world takes it, built, through the candidate creator's
// service when a campaign starts and lets it go when the campaign ends, so each campaign has a
// fresh stage.
#pragma once

class CCandidateStageScene;

// Takes the shared stage scene (one reference, dropping an earlier one) and builds it.
void TakeWorldStageScene();
// Drops the world's reference; the caller releases the cache's slot as well where it wants a
// new stage next time.
void ReleaseWorldStageScene();
// The stage of the running campaign (no reference added), or null.
CCandidateStageScene* GetWorldStageScene();
