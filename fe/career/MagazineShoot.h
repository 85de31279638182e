#pragma once
// The small operations of the magazine and showcase cover shoots: the capture size, the subject
// being shot, the name a cover photo is saved under and the count of covers already earned.
#include <cstdint>

enum
{
    MAGAZINE_CAPTURE_WIDTH = 320,
    MAGAZINE_CAPTURE_HEIGHT = 432,
    MAGAZINE_PHOTO_NAME_SIZE = 9, // eight characters and the terminator
    MAGAZINE_PHOTO_INDEXES = 36,  // "0".."9", then "A".."Z"
};

int GetCaptureWidth();
int GetCaptureHeight();

// The magazine subject of the cover being shot (set when a showcase reward is given).
uint32_t GetMagazineSubjectKey();
void SetMagazineSubjectKey(uint32_t key);

// The photo name of a cover: the player name's first seven characters, padded with "_" to seven,
// then one character for the index. Characters other than letters, digits and "_" become "_".
// False, and `out` left empty, for an index outside 0..35.
bool BuildMagazinePhotoName(const char *playerName, int index, char out[MAGAZINE_PHOTO_NAME_SIZE]);

// The showcase items whose entry is completed: magazine items (kinds 1 and 3) for mode 1,
// showcase items (kinds 2 and 4) for any other mode.
int CountDoneShowcaseItems(int mode);

// Installs the magazine pages' environment-map names from the magazine scene chunk.
void InstallMagazineSceneLinks();
