#pragma once
// The sponsors the current stage offers: each offered sponsor becomes available once the stage's
// regular wins reach its threshold, and only while no sponsor of the stage is signed.
struct SponsorRecord;

struct SponsorOffers
{
    // False when the stage has a signed sponsor or no stage record; else whether some offered
    // sponsor's threshold is reached.
    static bool AnyAvailable();
    // The offered sponsors whose threshold is reached and whose requirement is at most `limit`.
    static int CountAvailable(float limit);
    // The stage record's sponsor `index`; null outside its sponsor count.
    static const SponsorRecord *GetOffer(int index);
};
