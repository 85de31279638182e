#pragma once
// What the shared helpers ask of the front end above them: an FEValue changed
// (the front end refreshes what shows it). Until installed, nothing runs.

struct FEValue;

struct SharedHelperLinks
{
    void (*FEValueChanged)(FEValue *value);
};

extern SharedHelperLinks gSharedHelperLinks;

// Puts every entry back to its neutral answer.
void ResetSharedHelperLinks();
